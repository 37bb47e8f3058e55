#pragma once
// The request helpers for the game client's local interface: credentials, address, two
// attempts with a credential refresh after each failed one, the status and body rules and
// the error texts. Every transfer aborts when the running task (or the given token) stops.
//
// The templates take the body's decoder (or encoder) so that any record codec plugs in:
// a decoder is callable as Result<R>(std::string_view body), an encoder as
// Result<std::string>(const B&).

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/result.h"
#include "core/runtime.h"

namespace kestrune::lcu::util {

struct LcuImage {
    std::vector<std::uint8_t> bytes;
    std::string content_type;  // "image/png" when the answer gives none that is usable
};

// GET whose answer must be 200: the body, or the final error text.
[[nodiscard]] Result<std::string> lcu_get_body(std::string_view path, std::stop_token stop = current_stop_token());

// POST and PATCH of a JSON body: success on any 2xx answer. A body that failed to encode
// fails each attempt like a request that was not sent.
[[nodiscard]] Result<void> lcu_post(std::string_view path, Result<std::string> json_body,
                                    std::stop_token stop = current_stop_token());
[[nodiscard]] Result<void> lcu_patch(std::string_view path, Result<std::string> json_body,
                                     std::stop_token stop = current_stop_token());

[[nodiscard]] Result<LcuImage> fetch_lcu_image_binary(std::string_view path,
                                                      std::stop_token stop = current_stop_token());

// GET decoded into a record; a body that does not decode ends the call at once.
template <class Decode>
requires std::is_invocable_v<Decode, std::string_view>
[[nodiscard]] auto lcu_get(std::string_view path, Decode&& decode, std::stop_token stop = current_stop_token())
    -> std::invoke_result_t<Decode, std::string_view> {
    const auto body = TRY(lcu_get_body(path, std::move(stop)));
    auto record = std::forward<Decode>(decode)(std::string_view(body));
    if (!record) return fail(fmt::format("反序列化失败: {}", record.error()));
    return record;
}

template <class B, class Encode>
requires std::is_invocable_v<Encode, const B&>
[[nodiscard]] Result<void> lcu_post(std::string_view path, const B& body, Encode&& encode,
                                    std::stop_token stop = current_stop_token()) {
    return lcu_post(path, Result<std::string>(std::forward<Encode>(encode)(body)), std::move(stop));
}

template <class B, class Encode>
requires std::is_invocable_v<Encode, const B&>
[[nodiscard]] Result<void> lcu_patch(std::string_view path, const B& body, Encode&& encode,
                                     std::stop_token stop = current_stop_token()) {
    return lcu_patch(path, Result<std::string>(std::forward<Encode>(encode)(body)), std::move(stop));
}

}  // namespace kestrune::lcu::util
