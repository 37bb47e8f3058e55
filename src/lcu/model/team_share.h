#pragma once
// Own-team shares: what part of its team's gold, damage dealt to champions, damage
// taken and healing the history's own player accounts for, in whole percent.

#include <cstdint>

namespace kestrune::lcu::model {

struct MatchHistory;

// `value` as a whole percentage of `team_total`. A total of 0 counts as 1; the
// quotient is formed first and then multiplied by 100 (so 29 of 100 gives 28), and the
// product is truncated toward zero into the 32-bit range.
[[nodiscard]] std::int32_t share_percent(std::int64_t value, std::int64_t team_total);

// For every game whose own "participants" and whose detail's "participants" are both
// non-empty, sets the four rate keys of the game's first participant from the sums
// over the detail's participants of the same team. Nothing else is touched.
void fill_team_share_rates(MatchHistory& history);

}  // namespace kestrune::lcu::model
