#pragma once
// The ARAM modifiers of one champion, as the wiki's champion data module gives them.

#include <optional>
#include <span>

#include "core/record/record_table.h"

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

// The ten keys, spelled as the members, in the members' order; every key is always written,
// an empty or non-finite modifier as null, a whole number without a fraction part.
const record::RecordTable& record_table(const AramBalance*);

// The keys of the table, which the module's reader and the evaluator's answer walk too.
[[nodiscard]] inline std::span<const record::Field> aram_modifiers() {
    return record_table(static_cast<const AramBalance*>(nullptr)).fields;
}
// The member that `key` of the table names.
[[nodiscard]] inline std::optional<double>& modifier(AramBalance& record, const record::Field& key) {
    return *static_cast<std::optional<double>*>(key.access(&record));
}
[[nodiscard]] inline const std::optional<double>& modifier(const AramBalance& record, const record::Field& key) {
    return modifier(const_cast<AramBalance&>(record), key);  // the accessor only finds the member
}

}  // namespace kestrune::fandom

namespace kestrune::record {
template <>
inline constexpr bool encode_only<fandom::AramBalance> = true;
}  // namespace kestrune::record
