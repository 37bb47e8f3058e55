/*
 * Gives the JSON keys for entries of the game-data lists, one table per kind, with the pointer's
 * type choosing the overload. No table refers to another, and no key here is defaulted, so an
 * entry must carry the ones listed for its kind.
 */
#include "lcu/model/game_data.h"

#include "lcu/model/key_table.h"

namespace kestrune::lcu::model {

// The id is 64 bits wide here but a champion id is 32 bits in Action and OnePlayer, so widen those
// when comparing.
const RecordTable& record_table(const Champion*) {
    static constexpr Field fields[] = {
        field<&Champion::id>("id"),
        field<&Champion::name>("name"),
        field<&Champion::description>("description"),
        field<&Champion::alias>("alias"),
        field<&Champion::content_id>("contentId"),
        field<&Champion::square_portrait_path>("squarePortraitPath"),
    };
    static constexpr RecordTable table{"Champion", fields};
    return table;
}

const RecordTable& record_table(const Item*) {
    static constexpr Field fields[] = {
        field<&Item::id>("id"),
        field<&Item::icon_path>("iconPath"),
    };
    static constexpr RecordTable table{"Item", fields};
    return table;
}

const RecordTable& record_table(const Spell*) {
    static constexpr Field fields[] = {
        field<&Spell::id>("id"),
        field<&Spell::icon_path>("iconPath"),
    };
    static constexpr RecordTable table{"Spell", fields};
    return table;
}

}  // namespace kestrune::lcu::model
