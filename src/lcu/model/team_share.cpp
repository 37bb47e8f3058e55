/*
 * Computes a player's percentages of team totals and writes them into the history in place. In
 * each game the player and the numerators come from the game's own list, while the totals are
 * summed over the detail list, so both must be filled beforehand.
 */
#include "lcu/model/team_share.h"

#include <cmath>
#include <limits>

#include "lcu/model/match_history.h"

namespace kestrune::lcu::model {

std::int32_t share_percent(std::int64_t value, std::int64_t team_total) {
    const double total = team_total == 0 ? 1.0 : static_cast<double>(team_total);
    const double percent = std::trunc(static_cast<double>(value) / total * 100.0);
    // Both limits are exact in a double. The clamp must precede the cast, since converting an
    // out-of-range double to a 32-bit integer is undefined.
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (!(percent >= lo)) return std::numeric_limits<std::int32_t>::min();  // NaN cannot occur
    if (percent > hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(percent);
}

void fill_team_share_rates(MatchHistory& history) {
    for (Game& game : history.games.games) {
        const auto& detail = game.game_detail.participants;
        if (game.participants.empty() || detail.empty()) continue;
        // A reference, so the rates land in the history itself; front() needs the emptiness check
        // above.
        Participant& own = game.participants.front();
        // Sums in 64 bits: ten 32-bit values cannot overflow them.
        std::int64_t gold = 0, dealt = 0, taken = 0, heal = 0;
        for (const Participant& p : detail) {
            if (p.team_id != own.team_id) continue;
            gold += p.stats.gold_earned;
            dealt += p.stats.total_damage_dealt_to_champions;
            taken += p.stats.total_damage_taken;
            heal += p.stats.total_heal;
        }
        // With 12000 of the team's 48000 gold, this stores 25.
        own.stats.gold_earned_rate = share_percent(own.stats.gold_earned, gold);
        own.stats.damage_dealt_to_champions_rate = share_percent(own.stats.total_damage_dealt_to_champions, dealt);
        own.stats.damage_taken_rate = share_percent(own.stats.total_damage_taken, taken);
        own.stats.heal_rate = share_percent(own.stats.total_heal, heal);
    }
}

}  // namespace kestrune::lcu::model
