#pragma once
// Matching one tag rule against a player's recent games. Pure functions: they read only
// their arguments, so any number of evaluations may run at once.
//
// Of each game only "queueId" and the first entry of its own "participants" (the player)
// are read. A game without that entry is skipped by the streak walk and by the statistics.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/user_tag/rank_tag.h"
#include "analysis/user_tag/tag_config.h"
#include "lcu/model/match_history.h"

namespace kestrune::analysis::user_tag {

// The numerals for 0 to 9 that replace "{N}" for short streaks.
inline constexpr std::array<std::string_view, 10> CHINESE_NUMERALS = {"零", "一", "二", "三", "四",
                                                                      "五", "六", "七", "八", "九"};

// The tag when the rule is enabled, in scope for `mode` and one of its groups holds.
[[nodiscard]] std::optional<RankTag> evaluate_tag(const TagConfig& rule, const lcu::model::MatchHistory& history,
                                                  std::int32_t mode);

// +n for n wins in a row from the first counted game, -n for n losses, 0 when no game
// counts. Games outside `mode_filter`, or not on `champion_id`, are skipped.
[[nodiscard]] std::int32_t compute_streak(const std::vector<lcu::model::Game>& games,
                                          const std::optional<QueueIds>& mode_filter,
                                          std::optional<std::int32_t> champion_id);

// Whether the game enters the statistic of `condition`.
[[nodiscard]] bool game_passes_stat_filter(const TagStatCondition& condition, const lcu::model::Game& game);

}  // namespace kestrune::analysis::user_tag
