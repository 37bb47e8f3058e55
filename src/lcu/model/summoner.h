#pragma once
// A player as the client's summoner documents describe them.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/record/record_table.h"

namespace kestrune::lcu::model {

struct Summoner {
    std::string game_name;             // "gameName"
    std::string tag_line;              // "tagLine"
    std::int32_t summoner_level = 0;   // "summonerLevel"
    std::int32_t profile_icon_id = 0;  // "profileIconId"
    std::string puuid;                 // "puuid"

    friend bool operator==(const Summoner&, const Summoner&) = default;
};

const record::RecordTable& record_table(const Summoner*);

// The puuid that the client gives every bot: it names no player and has no summoner.
inline constexpr std::string_view kBotPuuid = "00000000-0000-0000-0000-000000000000";

}  // namespace kestrune::lcu::model
