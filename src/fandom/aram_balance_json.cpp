/*
 * Builds the JSON object by hand from a fixed list of keys paired with pointers into the record,
 * so the list's order is the output order.
 */
#include "fandom/aram_balance_json.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "config/float_text.h"

namespace kestrune::fandom {

std::string aram_balance_json(const AramBalance& record) {
    const std::pair<std::string_view, const std::optional<double>*> fields[] = {
        {"dmg_dealt", &record.dmg_dealt},
        {"dmg_taken", &record.dmg_taken},
        {"healing", &record.healing},
        {"shielding", &record.shielding},
        {"ability_haste", &record.ability_haste},
        {"mana_regen", &record.mana_regen},
        {"energy_regen", &record.energy_regen},
        {"attack_speed", &record.attack_speed},
        {"movement_speed", &record.movement_speed},
        {"tenacity", &record.tenacity},
    };
    std::string out = "{";
    for (const auto& [key, value] : fields) {
        // Only the opening brace is there before the first key, so that key gets no comma.
        if (out.size() > 1) out += ',';
        out += '"';
        out += key;
        out += "\":";
        // The first test is for an empty optional, so the number is read only when there is one.
        // JSON has no literal for NaN or infinity.
        out += *value && std::isfinite(**value) ? config::shortest_float_text(**value) : "null";
    }
    out += '}';
    return out;
}

}  // namespace kestrune::fandom
