/*
 * Ties five document keys to the members of Summoner in one static table, selected by the pointer
 * type of an argument whose value is not read.
 */
#include "lcu/model/summoner.h"

#include "lcu/model/key_table.h"

namespace kestrune::lcu::model {

const RecordTable& record_table(const Summoner*) {
    static constexpr Field fields[] = {
        field<&Summoner::game_name>("gameName"),
        field<&Summoner::tag_line>("tagLine"),
        field<&Summoner::summoner_level>("summonerLevel"),
        field<&Summoner::profile_icon_id>("profileIconId"),
        field<&Summoner::puuid>("puuid"),
    };
    static constexpr RecordTable table{"Summoner", fields};
    return table;
}

}  // namespace kestrune::lcu::model
