#pragma once
// Who played a finished game and how it went for them: the parallel lists
// "participantIdentities" and "participants" of a game (paired by position).

#include <cstdint>
#include <string>

#include "core/record/record_table.h"

namespace kestrune::lcu::model {

struct Player {
    std::int64_t account_id = 0;   // "accountId"
    std::string platform_id;       // "platformId"
    std::string summoner_name;     // "summonerName"
    std::string game_name;         // "gameName"
    std::string tag_line;          // "tagLine"
    std::int64_t summoner_id = 0;  // "summonerId"
    std::string puuid;             // "puuid", defaulted

    friend bool operator==(const Player&, const Player&) = default;
};

struct ParticipantIdentity {
    Player player;  // "player"

    friend bool operator==(const ParticipantIdentity&, const ParticipantIdentity&) = default;
};

struct Stats {
    bool win = false;                                  // "win"
    std::int32_t item0 = 0;                            // "item0"
    std::int32_t item1 = 0;                            // "item1"
    std::int32_t item2 = 0;                            // "item2"
    std::int32_t item3 = 0;                            // "item3"
    std::int32_t item4 = 0;                            // "item4"
    std::int32_t item5 = 0;                            // "item5"
    std::int32_t item6 = 0;                            // "item6"
    std::int32_t perk_primary_style = 0;               // "perkPrimaryStyle"
    std::int32_t perk_sub_style = 0;                   // "perkSubStyle"
    std::int32_t kills = 0;                            // "kills"
    std::int32_t deaths = 0;                           // "deaths"
    std::int32_t assists = 0;                          // "assists"
    std::int32_t gold_earned = 0;                      // "goldEarned"
    std::int32_t gold_spent = 0;                       // "goldSpent"
    std::int32_t total_damage_dealt_to_champions = 0;  // "totalDamageDealtToChampions"
    std::int32_t total_damage_dealt = 0;               // "totalDamageDealt"
    std::int32_t total_damage_taken = 0;               // "totalDamageTaken"
    std::int32_t total_heal = 0;                       // "totalHeal"
    std::int32_t total_minions_killed = 0;             // "totalMinionsKilled"
    // Defaulted; carried as decoded, nothing sets it.
    std::int32_t group_rate = 0;  // "groupRate"
    // Defaulted; own-team shares in whole percent, see team_share.h.
    std::int32_t gold_earned_rate = 0;                // "goldEarnedRate"
    std::int32_t damage_dealt_to_champions_rate = 0;  // "damageDealtToChampionsRate"
    std::int32_t damage_taken_rate = 0;               // "damageTakenRate"
    std::int32_t heal_rate = 0;                       // "healRate"

    friend bool operator==(const Stats&, const Stats&) = default;
};

struct Participant {
    std::int32_t participant_id = 0;  // "participantId"
    std::int32_t team_id = 0;         // "teamId"
    std::int32_t champion_id = 0;     // "championId"
    std::int32_t spell1_id = 0;       // "spell1Id"
    std::int32_t spell2_id = 0;       // "spell2Id"
    Stats stats;                      // "stats"

    friend bool operator==(const Participant&, const Participant&) = default;
};

const record::RecordTable& record_table(const Player*);
const record::RecordTable& record_table(const ParticipantIdentity*);
const record::RecordTable& record_table(const Stats*);
const record::RecordTable& record_table(const Participant*);

}  // namespace kestrune::lcu::model
