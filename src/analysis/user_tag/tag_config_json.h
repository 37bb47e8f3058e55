#pragma once
// The one JSON form of the tag rules, shared by the page's commands and the settings store.
//
// Writing gives every key, in declaration order, absent optionals as null. Reading takes the
// object form (keys examined in ascending byte order, unknown keys skipped, missing required
// keys reported in declaration order) or the array form, and fails on the first value that
// does not fit with a text in the style "invalid type: integer `2`, expected a string".

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "analysis/user_tag/tag_config.h"

namespace kestrune::user_tag {

using Json = nlohmann::ordered_json;

// A JSON array of rules, each in object or array form. No partial result.
[[nodiscard]] Result<std::vector<TagConfig>> tag_configs_from_json(const Json& value);

[[nodiscard]] Json tag_config_to_json(const TagConfig& config);
[[nodiscard]] Json tag_configs_to_json(const std::vector<TagConfig>& configs);

// "[" rule "," rule ... "]" without whitespace; "[]" for no rule.
[[nodiscard]] std::string serialize_tag_configs(const std::vector<TagConfig>& configs);

}  // namespace kestrune::user_tag
