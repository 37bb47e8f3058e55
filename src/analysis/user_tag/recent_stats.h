#pragma once
// Statistics of a player's recent games: results, averages, shares of the own side, and
// every participant met. Mode 0 takes every game; any other mode the games of that queue.
// The player is the first entry of a game's own "participants"; a game without one is
// skipped, except that it still counts as a game for the side-share averages.

#include <cstdint>

#include "analysis/user_tag/user_tag.h"
#include "lcu/model/match_history.h"

namespace kestrune::analysis::user_tag {

struct WinsLosses {
    std::int32_t wins = 0;
    std::int32_t losses = 0;
    bool operator==(const WinsLosses&) const = default;
};

struct KdaAverages {
    double kills = 0;
    double deaths = 0;
    double assists = 0;
};

struct TeamShareStats {
    std::int32_t group_rate = 0;
    std::int32_t average_gold = 0;
    std::int32_t gold_rate = 0;
    std::int32_t average_damage_dealt_to_champions = 0;
    std::int32_t damage_dealt_to_champions_rate = 0;
    bool operator==(const TeamShareStats&) const = default;
};

[[nodiscard]] WinsLosses count_wins_losses(const lcu::model::MatchHistory& history, std::int32_t mode);

// Sums divided by the number of games plus one, deaths starting at 1: no game gives 0, 1, 0.
[[nodiscard]] KdaAverages average_kda(const lcu::model::MatchHistory& history, std::int32_t mode);

// Own sums against the own side's sums (each starting at 1) and the game count (starting
// at 1), each quotient truncated toward zero into the 32-bit range.
[[nodiscard]] TeamShareStats compute_team_share_stats(const lcu::model::MatchHistory& history, std::int32_t mode);

// Every identity of every game detail with a puuid and a participant entry at its position,
// bots (the all-zero puuid that all of them share) left out.
[[nodiscard]] OneGamePlayersMap build_one_game_players_map(const lcu::model::MatchHistory& history);

// Wins as a whole percentage of wins and losses, truncated; 0 when there is none.
[[nodiscard]] std::int32_t win_percent(std::int64_t wins, std::int64_t losses);

}  // namespace kestrune::analysis::user_tag
