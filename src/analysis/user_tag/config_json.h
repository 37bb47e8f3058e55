#pragma once
// Conversions between settings values and JSON values, for rules kept in the settings.

#include <nlohmann/json.hpp>

#include "config/value.h"
#include "core/result.h"

namespace kestrune::analysis::user_tag {

// The equal JSON value; a Float that is not finite becomes the integer 0 (rules stored with
// one read it as that number), and a whole Float stays a floating number. Cannot fail.
[[nodiscard]] inline nlohmann::ordered_json config_value_to_json(const config::Value& value) {
    return value.to_json(config::NonFinite::Zero);
}

// null, booleans, integers (above the signed 64-bit range: Float), floats, strings,
// arrays and objects to the matching settings value. Fails only on nesting deeper than
// the settings readers allow.
[[nodiscard]] inline Result<config::Value> json_to_config_value(const nlohmann::ordered_json& json) {
    return config::Value::from_json(json);
}

}  // namespace kestrune::analysis::user_tag
