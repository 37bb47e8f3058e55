/*
 * Turns a settings value into ordered JSON by visiting the type it holds, recursing through lists
 * and maps, and hands the opposite direction to the settings value's own reader.
 */
#include "analysis/user_tag/config_json.h"

#include <cmath>
#include <variant>

namespace kestrune::user_tag {

using Json = nlohmann::ordered_json;

Json config_value_to_json(const config::Value& value) {
    struct Visitor {
        Json operator()(std::monostate) const { return nullptr; }
        Json operator()(const std::string& s) const { return s; }
        Json operator()(std::int64_t n) const { return n; }
        // JSON has no form for NaN or infinity, so these become the integer 0; a finite 5.0 stays
        // a floating number.
        Json operator()(double d) const { return std::isfinite(d) ? Json(d) : Json(0); }
        Json operator()(bool b) const { return b; }
        Json operator()(const config::Value::List& list) const {
            // Starting from an explicit array makes an empty list [] and not null; the map case
            // does the same with {}.
            Json out = Json::array();
            for (const auto& element : list) out.push_back(config_value_to_json(element));
            return out;
        }
        Json operator()(const config::Value::Map& map) const {
            Json out = Json::object();
            for (const auto& [key, member] : map) out.emplace(key, config_value_to_json(member));
            return out;
        }
    };
    return std::visit(Visitor{}, value.storage());
}

Result<config::Value> json_to_config_value(const Json& json) { return config::Value::from_json(json); }

}  // namespace kestrune::user_tag
