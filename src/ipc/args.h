#pragma once
// Decoding of one command argument from the invocation's payload, with the texts the page
// receives. A new argument type is one more `ArgDecoder` specialisation.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "ipc/invocation.h"

namespace kestrune::ipc {

// Decodes a JSON value as T; the error reads "invalid type: …, expected …" or
// "invalid value: …, expected …".
template <class T>
struct ArgDecoder;

template <>
struct ArgDecoder<std::string> {
    [[nodiscard]] static Result<std::string> decode(const Json& value);
};

template <>
struct ArgDecoder<std::int32_t> {
    [[nodiscard]] static Result<std::int32_t> decode(const Json& value);
};

// Any JSON value (settings values are decoded from it by the settings store).
template <>
struct ArgDecoder<Json> {
    [[nodiscard]] static Result<Json> decode(const Json& value) { return value; }
};

// What a JSON reader names a value it did not expect: null, boolean `true`, integer `5`,
// floating point `0.0`, string "x", sequence, map.
[[nodiscard]] std::string describe_unexpected(const Json& value);
[[nodiscard]] std::string invalid_type(const Json& value, std::string_view expected);
[[nodiscard]] std::string invalid_value(const Json& value, std::string_view expected);

// The member `key` of the payload, or the missing-key or bytes-payload text.
[[nodiscard]] Result<const Json*> find_arg(const Payload& payload, std::string_view command, std::string_view key);

// The text that reaches the page when argument `key` of `command` fails with `reason`.
[[nodiscard]] std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);

template <class T>
[[nodiscard]] Result<T> decode_arg(const Payload& payload, std::string_view command, std::string_view key) {
    auto found = find_arg(payload, command, key);
    if (!found) return fail(invalid_args(key, command, found.error()));
    auto value = ArgDecoder<T>::decode(**found);
    if (!value) return fail(invalid_args(key, command, value.error()));
    return std::move(*value);
}

}  // namespace kestrune::ipc
