#pragma once
// A participant of the lobby and its player slots. Decoded only: never encoded,
// stored or logged.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/record/record_table.h"

namespace kestrune::lcu::model {

using Json = record::Json;

struct PlayerSlot {
    std::int32_t champion_id = 0;     // "championId"
    std::string perks;                // "perks"
    std::string position_preference;  // "positionPreference"
    std::int32_t skin_id = 0;         // "skinId"
    std::int32_t spell1 = 0;          // "spell1"
    std::int32_t spell2 = 0;          // "spell2"

    friend bool operator==(const PlayerSlot&, const PlayerSlot&) = default;
};

// Keys in the client's alphabetical order; every one required.
struct Member {
    bool allowed_change_activity = false;            // "allowedChangeActivity"
    bool allowed_invite_others = false;              // "allowedInviteOthers"
    bool allowed_kick_others = false;                // "allowedKickOthers"
    bool allowed_start_activity = false;             // "allowedStartActivity"
    bool allowed_toggle_invite = false;              // "allowedToggleInvite"
    bool auto_fill_eligible = false;                 // "autoFillEligible"
    bool auto_fill_protected_for_promos = false;     // "autoFillProtectedForPromos"
    bool auto_fill_protected_for_remedy = false;     // "autoFillProtectedForRemedy"
    bool auto_fill_protected_for_soloing = false;    // "autoFillProtectedForSoloing"
    bool auto_fill_protected_for_streaking = false;  // "autoFillProtectedForStreaking"
    std::int32_t bot_champion_id = 0;                // "botChampionId"
    std::string bot_difficulty;                      // "botDifficulty"
    std::string bot_id;                              // "botId"
    std::string bot_position;                        // "botPosition"
    std::string bot_uuid;                            // "botUuid"
    std::string first_position_preference;           // "firstPositionPreference"
    Json intra_subteam_position;                     // "intraSubteamPosition"
    bool is_bot = false;                             // "isBot"
    bool is_leader = false;                          // "isLeader"
    bool is_spectator = false;                       // "isSpectator"
    Json member_data;                                // "memberData"
    std::vector<PlayerSlot> player_slots;            // "playerSlots"
    std::string puuid;                               // "puuid"
    bool ready = false;                              // "ready"
    std::string second_position_preference;          // "secondPositionPreference"
    bool show_ghosted_banner = false;                // "showGhostedBanner"
    Json strawberry_map_id;                          // "strawberryMapId"
    Json subteam_index;                              // "subteamIndex"
    std::int32_t summoner_icon_id = 0;               // "summonerIconId"
    std::int64_t summoner_id = 0;                    // "summonerId"
    std::string summoner_internal_name;              // "summonerInternalName"
    std::int32_t summoner_level = 0;                 // "summonerLevel"
    std::string summoner_name;                       // "summonerName"
    std::int32_t team_id = 0;                        // "teamId"
};

const record::RecordTable& record_table(const PlayerSlot*);
const record::RecordTable& record_table(const Member*);

}  // namespace kestrune::lcu::model

namespace kestrune::record {
template <>
inline constexpr bool decode_only<lcu::model::PlayerSlot> = true;
template <>
inline constexpr bool decode_only<lcu::model::Member> = true;
}  // namespace kestrune::record
