/*
 * Chooses fallbacks by key suffix and reads switches in either stored shape, keeping no state.
 */
#include "config/defaults.h"

namespace kestrune::config {

Value default_config_value(std::string_view key) {
    if (key.ends_with("Switch") || key.ends_with("Enabled")) return Value(false);
    if (key.ends_with("Slice") || key.ends_with("List") || key.ends_with("Array")) return Value(Value::List{});
    return Value(std::string());
}

std::optional<bool> read_switch_value(const Value& value) {
    // Tests presence, not truth: a stored false is returned here too.
    if (auto b = value.as_boolean()) return b;
    if (const Value* member = value.find("value")) return member->as_boolean();
    return std::nullopt;
}

}  // namespace kestrune::config
