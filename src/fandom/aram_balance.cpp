#include "fandom/aram_balance.h"

namespace kestrune::fandom {

using record::Field;
using record::field;

const record::RecordTable& record_table(const AramBalance*) {
    static constexpr Field fields[] = {
        field<&AramBalance::dmg_dealt>("dmg_dealt"),
        field<&AramBalance::dmg_taken>("dmg_taken"),
        field<&AramBalance::healing>("healing"),
        field<&AramBalance::shielding>("shielding"),
        field<&AramBalance::ability_haste>("ability_haste"),
        field<&AramBalance::mana_regen>("mana_regen"),
        field<&AramBalance::energy_regen>("energy_regen"),
        field<&AramBalance::attack_speed>("attack_speed"),
        field<&AramBalance::movement_speed>("movement_speed"),
        field<&AramBalance::tenacity>("tenacity"),
    };
    // The page reads numbers; nothing reads these back into a settings value, where a
    // fraction part would matter.
    static constexpr record::RecordTable table{"AramBalance", fields, record::WholeFloats::Plain};
    return table;
}

}  // namespace kestrune::fandom
