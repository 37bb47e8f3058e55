#pragma once
// The pieces of the codec's messages that depend on the kind expected or found.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/record/record_table.h"

namespace kestrune::record {

// "invalid type: {found}, expected {expected}": the text of a value of the wrong kind, for
// every reader that speaks the codec's language (the settings values, the tag rules, the
// page's arguments).
[[nodiscard]] std::string invalid_type_text(std::string_view found, std::string_view expected);

}  // namespace kestrune::record

namespace kestrune::record::detail {

// "a string", "i32", "a sequence", "struct Game", ...
[[nodiscard]] std::string expecting_text(const TypeDesc* type);

// "struct Game with 13 elements" ("element" for a record of one key).
[[nodiscard]] std::string length_text(const RecordTable& table);

// "floating point `1000.0`": the number in plain decimal, with a fraction part always shown.
[[nodiscard]] std::string found_float(double value);

// `message` + " at line L column C"; `end` is the count of bytes read up to and
// including the one where the problem was found.
[[nodiscard]] std::string with_position(std::string_view message, std::string_view input, std::size_t end);

}  // namespace kestrune::record::detail
