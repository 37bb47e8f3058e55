#pragma once
// What a missing setting reads as, and how a stored switch reads.

#include <optional>
#include <string_view>

#include "config/value.h"

namespace kestrune::config {

// By the key's ending, with case: "Switch" or "Enabled" give false, "Slice", "List" or
// "Array" an empty list, anything else the empty text.
[[nodiscard]] Value default_config_value(std::string_view key);

// A switch is stored as a Boolean or as a Map whose "value" member is a Boolean; anything
// else reads as no switch at all.
[[nodiscard]] std::optional<bool> read_switch_value(const Value& value);

}  // namespace kestrune::config
