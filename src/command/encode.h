#pragma once
// Encoding of a command's result as the compact JSON text the page receives. A record (any
// type with a key table, a list of them, an optional) is written by the record codec, keys in
// declared order; a free-form JSON value by nlohmann; a settings value in its own JSON form.

#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "command/page_contract.h"
#include "config/value.h"
#include "core/record/codec.h"
#include "core/result.h"

namespace kestrune::command {

// Compact JSON; fails with the encoder's text (for example on invalid UTF-8).
[[nodiscard]] Result<std::string> encode_result(const Json& value);
// A text result goes to the page as a JSON string.
[[nodiscard]] Result<std::string> encode_result(const std::string& value);
// Floats in their shortest round-trip text.
[[nodiscard]] Result<std::string> encode_result(const config::Value& value);

template <class T>
requires(!std::is_same_v<T, Json> && !std::is_same_v<T, std::string> && !std::is_same_v<T, config::Value> &&
         requires { record::TypeOf<T>::get(); }) [[nodiscard]] Result<std::string> encode_result(const T& value) {
    return record::encode_record(value);
}

}  // namespace kestrune::command
