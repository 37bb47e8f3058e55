#pragma once
// A player's wins, losses and win rate in one queue.

#include <cstdint>

#include "core/record/record_table.h"

namespace kestrune::lcu::model {
struct MatchHistory;
}

namespace kestrune::analysis {

struct WinRate {
    std::int32_t wins = 0;
    std::int32_t losses = 0;
    std::int32_t win_rate = 0;  // whole percent

    friend bool operator==(const WinRate&, const WinRate&) = default;
};

// Over the games of `history` whose queue is `mode` exactly (0 counts only queue 0). A game
// is won when its own first participant won; a game without participants is a loss. The
// rate is rounded in single precision, halves away from zero (1 of 8 gives 13).
[[nodiscard]] WinRate count_win_rate(const lcu::model::MatchHistory& history, std::int32_t mode);

// {"wins", "losses", "winRate"}, in this order.
const record::RecordTable& record_table(const WinRate*);

}  // namespace kestrune::analysis

namespace kestrune::record {
template <>
inline constexpr bool encode_only<analysis::WinRate> = true;
}  // namespace kestrune::record
