/*
 * Counts wins and losses over the games of one queue, derives a rounded percentage, and describes
 * the result's fields for encoding.
 */
#include "analysis/match_history/win_rate.h"

#include <cmath>

#include "lcu/model/match_history.h"

namespace kestrune::analysis {

WinRate count_win_rate(const lcu::model::MatchHistory& history, std::int32_t mode) {
    WinRate rate;
    for (const auto& game : history.games.games) {
        if (game.queue_id != mode) continue;
        if (!game.participants.empty() && game.participants.front().stats.win) {
            ++rate.wins;
        } else {
            ++rate.losses;
        }
    }
    const std::int32_t counted = rate.wins + rate.losses;
    // Without a counted game the division is skipped and the rate stays 0. Two wins in three games
    // give 66.67, rounded to 67.
    if (counted > 0) {
        const float percent = static_cast<float>(rate.wins) / static_cast<float>(counted) * 100.0f;
        rate.win_rate = static_cast<std::int32_t>(std::round(percent));
    }
    return rate;
}

// The pointer is unused and just selects the overload by type.
const record::RecordTable& record_table(const WinRate*) {
    static constexpr record::Field fields[] = {
        record::field<&WinRate::wins>("wins"),
        record::field<&WinRate::losses>("losses"),
        record::field<&WinRate::win_rate>("winRate"),
    };
    static constexpr record::RecordTable table{"WinRate", fields};
    return table;
}

}  // namespace kestrune::analysis
