#pragma once
// Encoding of a command's result as the compact JSON text the page receives. A record type
// gets its encoding from an `encode_result(const Record&)` overload in the record's own
// namespace (found by argument-dependent look-up, preferred over the template below), or
// from nlohmann's to_json.

#include <string>

#include <nlohmann/json.hpp>

#include "command/page_contract.h"
#include "core/result.h"

namespace kestrune::command {

// Compact JSON; fails with the encoder's text (for example on invalid UTF-8).
[[nodiscard]] Result<std::string> encode_result(const Json& value);
[[nodiscard]] Result<std::string> encode_result(const nlohmann::json& value);
// A text result goes to the page as a JSON string.
[[nodiscard]] Result<std::string> encode_result(const std::string& value);

template <class T>
    requires(!std::is_same_v<T, Json> && !std::is_same_v<T, nlohmann::json> &&
             !std::is_same_v<T, std::string>)
[[nodiscard]] Result<std::string> encode_result(const T& value) {
    return encode_result(Json(value));
}

}  // namespace kestrune::command
