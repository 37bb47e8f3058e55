/*
 * Computes the numbers behind a player tag from a match history. The win count, the averages and
 * the map of players met take the first participant of a game as the player and skip games without
 * one. Team shares and the map also read the game details, which must be filled beforehand. Sums
 * run in 64 bits and are narrowed to 32 bits only at the end, by truncating and clamping.
 */
#include "analysis/user_tag/recent_stats.h"

#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include <fmt/format.h>

#include "analysis/match_history/display_names.h"
#include "lcu/model/summoner.h"

namespace kestrune::analysis::user_tag {

using lcu::model::Game;
using lcu::model::MatchHistory;
using lcu::model::Participant;

namespace {

// Mode 0 stands for every queue.
bool in_mode(const Game& game, std::int32_t mode) { return mode == 0 || game.queue_id == mode; }

// The pointer refers into the game and is null when it has no participants, so callers test it
// before use.
const Participant* player_of(const Game& game) {
    return game.participants.empty() ? nullptr : &game.participants.front();
}

// Truncated toward zero and clamped into the 32-bit range; not a number gives 0.
std::int32_t to_i32(double x) {
    // Tested first, because NaN fails both range checks below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(x)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (x <= lo) return std::numeric_limits<std::int32_t>::min();
    if (x >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(x));
}

std::int32_t count_i32(std::int64_t n) { return to_i32(static_cast<double>(n)); }

// Sums are kept in 64 bits, so no sum of 32-bit statistics overflows.
std::int32_t percent_of(std::int64_t part, std::int64_t whole) {
    // The fraction is cut, not rounded: 2 of 3 gives 66. Callers keep the whole above zero.
    return to_i32(static_cast<double>(part) / static_cast<double>(whole) * 100.0);
}

}  // namespace

// No games gives 0 and avoids a division by zero; 3 wins and 1 loss give 75.
std::int32_t win_percent(std::int64_t wins, std::int64_t losses) {
    const auto total = wins + losses;
    return total == 0 ? 0 : percent_of(wins, total);
}

WinsLosses count_wins_losses(const MatchHistory& history, std::int32_t mode) {
    std::int64_t wins = 0;
    std::int64_t losses = 0;
    for (const auto& game : history.games.games) {
        const auto* player = player_of(game);
        if (player == nullptr || !in_mode(game, mode)) continue;
        (player->stats.win ? wins : losses) += 1;
    }
    return {count_i32(wins), count_i32(losses)};
}

KdaAverages average_kda(const MatchHistory& history, std::int32_t mode) {
    std::int64_t games = 0;
    std::int64_t kills = 0;
    // Deaths start at 1 and the divisor is one more than the games, so neither is ever zero. Two
    // games with 10 kills and 3 deaths average 10 / 3 kills and 4 / 3 deaths; no games at all
    // gives 0 kills and 1 death.
    std::int64_t deaths = 1;
    std::int64_t assists = 0;
    for (const auto& game : history.games.games) {
        const auto* player = player_of(game);
        if (player == nullptr || !in_mode(game, mode)) continue;
        games += 1;
        kills += player->stats.kills;
        deaths += player->stats.deaths;
        assists += player->stats.assists;
    }
    const auto divisor = static_cast<double>(games + 1);
    return {static_cast<double>(kills) / divisor, static_cast<double>(deaths) / divisor,
            static_cast<double>(assists) / divisor};
}

TeamShareStats compute_team_share_stats(const MatchHistory& history, std::int32_t mode) {
    std::int64_t own_gold = 0, own_damage = 0, own_kill_assists = 0;
    // Starting at 1 keeps the divisors above zero and lowers results slightly: 10000 gold out of a
    // side's 50000 is divided by 50001 and gives 19 percent, not 20.
    std::int64_t side_gold = 1, side_damage = 1, side_kills = 1;
    std::int64_t games = 1;
    for (const auto& game : history.games.games) {
        if (!in_mode(game, mode)) continue;
        // Counts on top of the initial 1, so a single game with 12000 gold averages 6000. A game
        // without participants is counted here as well.
        games += 1;
        for (const auto& own : game.participants) {
            own_gold += own.stats.gold_earned;
            own_damage += own.stats.total_damage_dealt_to_champions;
            // Widened before the addition, so that adding two 32-bit values cannot overflow.
            own_kill_assists += std::int64_t{own.stats.kills} + own.stats.assists;
            // The side's sums come from the details and include the player's own entry there, so
            // each share is measured against the whole team.
            for (const auto& other : game.game_detail.participants) {
                if (other.team_id != own.team_id) continue;
                side_gold += other.stats.gold_earned;
                side_damage += other.stats.total_damage_dealt_to_champions;
                side_kills += other.stats.kills;
            }
        }
    }
    auto per_game = [&](std::int64_t sum) { return to_i32(static_cast<double>(sum) / static_cast<double>(games)); };
    return {
        .group_rate = percent_of(own_kill_assists, side_kills),
        .average_gold = per_game(own_gold),
        .gold_rate = percent_of(own_gold, side_gold),
        .average_damage_dealt_to_champions = per_game(own_damage),
        .damage_dealt_to_champions_rate = percent_of(own_damage, side_damage),
    };
}

// All games are used, whatever their queue, and the player is included. Entries keep the order in
// which people are first met, and each one's games keep the history's order.
OneGamePlayersMap build_one_game_players_map(const MatchHistory& history) {
    OneGamePlayersMap map;
    // Maps a puuid to its index in the vector; an index stays valid when the vector grows, where a
    // pointer might not.
    std::unordered_map<std::string, std::size_t> position;
    const auto& games = history.games.games;
    for (std::size_t index = 0; index < games.size(); ++index) {
        const auto& game = games[index];
        const auto* player = player_of(game);
        if (player == nullptr) continue;  // no side to compare with
        const auto& detail = game.game_detail;
        const std::string queue_name(analysis::find_queue_name(game.queue_id).value_or("未知模式"));
        for (std::size_t c = 0; c < detail.participant_identities.size(); ++c) {
            const auto& identity = detail.participant_identities[c].player;
            // Identities and participants are paired by position, so an identity beyond the end of
            // the participants is skipped. Bots and empty ids are left out, since sharing one id
            // would merge them into one person.
            if (identity.puuid.empty() || identity.puuid == lcu::model::kBotPuuid || c >= detail.participants.size())
                continue;
            const auto& participant = detail.participants[c];
            OneGamePlayer entry{
                .index = count_i32(static_cast<std::int64_t>(index)),
                .game_id = game.game_id,
                .puuid = identity.puuid,
                .game_created_at = game.game_creation_date,
                .is_my_team = participant.team_id == player->team_id,
                .game_name = identity.game_name,
                .tag_line = identity.tag_line,
                .champion_id = participant.champion_id,
                .champion_key = fmt::format("champion_{}", participant.champion_id),
                .kills = participant.stats.kills,
                .deaths = participant.stats.deaths,
                .assists = participant.stats.assists,
                .win = participant.stats.win,
                .queue_id_cn = queue_name,
            };
            // The size is read before the entry is appended, so it is the index the new entry will
            // get: the third person met is stored under 2. For someone already known, the stored
            // index is kept and the game joins their list.
            auto [it, inserted] = position.try_emplace(identity.puuid, map.size());
            if (inserted) map.push_back(PlayerGames{identity.puuid, {}});
            map[it->second].games.push_back(std::move(entry));
        }
    }
    return map;
}

}  // namespace kestrune::analysis::user_tag
