#pragma once
// A player's tags with the statistics of their recent games and the players they met
// often: what the page shows beside a player. Only ever encoded, by the record codec, with
// the keys in the order of the members below.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/user_tag/rank_tag.h"
#include "core/record/record_table.h"
#include "lcu/model/summoner.h"

namespace kestrune::analysis::user_tag {

// One participant (the player included) of one game of the recent list.
struct OneGamePlayer {
    std::int32_t index = 0;  // position of the game in the list, from 0
    std::int64_t game_id = 0;
    std::string puuid;
    std::string game_created_at;  // "gameCreatedAt": the game's "gameCreationDate"
    bool is_my_team = false;
    std::string game_name;
    std::string tag_line;
    std::int32_t champion_id = 0;
    std::string champion_key;  // "champion_" and the id
    std::int32_t kills = 0;
    std::int32_t deaths = 0;
    std::int32_t assists = 0;
    bool win = false;         // the participant's own result
    std::string queue_id_cn;  // "queueIdCn"

    bool operator==(const OneGamePlayer&) const = default;
};

// Every puuid met in the recent games with its games in list order; kept in the order in
// which the puuids were first met (the most recent game first).
struct PlayerGames {
    std::string puuid;
    std::vector<OneGamePlayer> games;

    bool operator==(const PlayerGames&) const = default;
};
using OneGamePlayersMap = std::vector<PlayerGames>;

// A friend or rival: "Summoner" and "OneGamePlayer" are written capitalised.
struct RelatedSummoner {
    std::int32_t win_rate = 0;
    std::int32_t wins = 0;
    std::int32_t losses = 0;
    lcu::model::Summoner summoner;
    std::vector<OneGamePlayer> one_game_player;

    bool operator==(const RelatedSummoner&) const = default;
};

struct FriendAndDispute {
    std::int32_t friends_rate = 0;
    std::int32_t dispute_rate = 0;
    std::vector<RelatedSummoner> friends_summoner;  // at most 5
    std::vector<RelatedSummoner> dispute_summoner;  // at most 5

    bool operator==(const FriendAndDispute&) const = default;
};

struct RecentData {
    double kda = 0;
    double kills = 0;
    double deaths = 0;
    double assists = 0;
    std::int32_t select_mode = 0;
    std::string select_mode_cn;
    std::int32_t select_wins = 0;
    std::int32_t select_losses = 0;
    std::int32_t group_rate = 0;
    std::int32_t average_gold = 0;
    std::int32_t gold_rate = 0;
    std::int32_t average_damage_dealt_to_champions = 0;
    std::int32_t damage_dealt_to_champions_rate = 0;
    FriendAndDispute friend_and_dispute;
    std::optional<OneGamePlayersMap> one_game_players_map;  // null when absent

    bool operator==(const RecentData&) const = default;
};

struct UserTag {
    RecentData recent_data;
    std::vector<RankTag> tag;

    bool operator==(const UserTag&) const = default;
};

const record::RecordTable& record_table(const OneGamePlayer*);
const record::RecordTable& record_table(const RelatedSummoner*);
const record::RecordTable& record_table(const FriendAndDispute*);
const record::RecordTable& record_table(const RecentData*);
const record::RecordTable& record_table(const UserTag*);

}  // namespace kestrune::analysis::user_tag

namespace kestrune::record {
// "oneGamePlayersMap": puuid to that player's games.
template <>
struct TypeOf<analysis::user_tag::OneGamePlayersMap>
    : MapOf<analysis::user_tag::PlayerGames, &analysis::user_tag::PlayerGames::puuid,
            &analysis::user_tag::PlayerGames::games> {};

template <>
inline constexpr bool encode_only<analysis::user_tag::RankTag> = true;
template <>
inline constexpr bool encode_only<analysis::user_tag::OneGamePlayer> = true;
template <>
inline constexpr bool encode_only<analysis::user_tag::RelatedSummoner> = true;
template <>
inline constexpr bool encode_only<analysis::user_tag::FriendAndDispute> = true;
template <>
inline constexpr bool encode_only<analysis::user_tag::RecentData> = true;
template <>
inline constexpr bool encode_only<analysis::user_tag::UserTag> = true;
}  // namespace kestrune::record
