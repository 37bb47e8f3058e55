#pragma once
// The ARAM modifiers of one champion, as the wiki's champion data module gives them.

#include <optional>

namespace kestrune::fandom {

struct AramBalance {
    std::optional<double> dmg_dealt;
    std::optional<double> dmg_taken;
    std::optional<double> healing;
    std::optional<double> shielding;
    std::optional<double> ability_haste;
    std::optional<double> mana_regen;
    std::optional<double> energy_regen;
    std::optional<double> attack_speed;
    std::optional<double> movement_speed;
    std::optional<double> tenacity;

    bool operator==(const AramBalance&) const = default;
};

}  // namespace kestrune::fandom
