#pragma once
// The records of the live-game analysis that the page receives as event payloads: one run's
// analysis, one player, a per-player update and a premade marker. Written as JSON only, by
// the record codec, with their keys in the order of the members below.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analysis/user_tag/user_tag.h"
#include "core/record/record_table.h"
#include "lcu/model/match_history.h"
#include "lcu/model/rank.h"
#include "lcu/model/summoner.h"

namespace kestrune::analysis {

// A premade marker; an empty name and type mean none.
struct PreGroupMarker {
    std::string name;  // "name"
    std::string type;  // "type": the display type that goes with the label

    bool operator==(const PreGroupMarker&) const = default;
};

// The empty forms of the embedded records are their default values: a Summoner,
// MatchHistory and Rank of empty texts and zeros, a UserTag without "oneGamePlayersMap".
struct SessionSummoner {
    std::int32_t champion_id = 0;                     // "championId"
    std::string champion_key;                         // "championKey": "champion_" and the id
    lcu::model::Summoner summoner;                    // "summoner"
    lcu::model::MatchHistory match_history;           // "matchHistory"
    user_tag::UserTag user_tag;                       // "userTag", in the player tag's own form
    lcu::model::Rank rank;                            // "rank"
    std::vector<user_tag::OneGamePlayer> meet_games;  // "meetGames"
    PreGroupMarker pre_group_markers;                 // "preGroupMarkers"
    bool is_loading = false;                          // "isLoading": true in the overview

    bool operator==(const SessionSummoner&) const = default;
};

struct SessionData {
    std::string phase;                      // "phase"
    std::string type;                       // "type": the queue type
    std::string type_cn;                    // "typeCn"
    std::int32_t queue_id = 0;              // "queueId"
    std::vector<SessionSummoner> team_one;  // "teamOne": the user's team
    std::vector<SessionSummoner> team_two;  // "teamTwo"

    bool operator==(const SessionData&) const = default;
};

struct PlayerUpdateEvent {
    std::uint64_t index = 0;   // "index": position in the client's team list, from 0
    std::uint64_t total = 0;   // "total": length of that list
    SessionSummoner player;    // "player"
    bool is_team_one = false;  // "is_team_one" (snake case, as the page reads it)
};

// The payload of "session-pre-group": puuid to marker. Written as a JSON object in this
// order; a later entry for the same puuid has already replaced the earlier one.
using PreGroupMap = std::vector<std::pair<std::string, PreGroupMarker>>;

// "champion_" followed by the id in decimal.
[[nodiscard]] std::string champion_key(std::int32_t champion_id);

const record::RecordTable& record_table(const PreGroupMarker*);
const record::RecordTable& record_table(const SessionSummoner*);
const record::RecordTable& record_table(const SessionData*);
const record::RecordTable& record_table(const PlayerUpdateEvent*);

}  // namespace kestrune::analysis

namespace kestrune::record {
template <>
inline constexpr bool encode_only<analysis::PreGroupMarker> = true;
template <>
inline constexpr bool encode_only<analysis::SessionSummoner> = true;
template <>
inline constexpr bool encode_only<analysis::SessionData> = true;
template <>
inline constexpr bool encode_only<analysis::PlayerUpdateEvent> = true;
}  // namespace kestrune::record
