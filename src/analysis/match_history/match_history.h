#pragma once
// The page's match-history views of a player: a window of games with full details, readable
// mode names and own-team shares; the first ten games that pass a queue and champion filter;
// the win rate in one queue; the server's name. Every failure is the client request's or
// the window fetch's text, unchanged. Each reads the client through `sources`; the by-name
// forms are `by_name<...>` of these (analysis/by_name.h).

#include <cstdint>
#include <string>

#include "analysis/match_history/win_rate.h"
#include "analysis/sources.h"
#include "core/result.h"
#include "lcu/model/match_history.h"

namespace kestrune::analysis {

// The games `beg_index` to `end_index` (both inclusive) with details, queue names and
// shares; "begIndex" and "endIndex" are the requested ones.
[[nodiscard]] Result<lcu::model::MatchHistory> get_match_history_by_puuid(const Sources& sources,
                                                                          const std::string& puuid,
                                                                          std::int32_t beg_index,
                                                                          std::int32_t end_index);

// True when the game is of `filter_queue_id` (below 1: any queue) and its own participants
// include `filter_champion_id` (below 1: any champion).
[[nodiscard]] bool passes_history_filter(const lcu::model::Game& game, std::int32_t filter_queue_id,
                                         std::int32_t filter_champion_id);

// At most ten games from `beg_index` on, among the 50 most recent, that pass the filter.
// "endIndex" is the history index of the tenth kept game, or one less than where the search
// stopped; "platformId" is empty.
// The name is looked up for each batch read, and not at all when there is none to read.
[[nodiscard]] Result<lcu::model::MatchHistory> get_filter_match_history_by_name(
    const Sources& sources, const std::string& name, std::int32_t beg_index, std::int32_t end_index,
    std::int32_t filter_queue_id, std::int32_t filter_champion_id);

// Over the player's 50 most recent games (no details needed).
[[nodiscard]] Result<WinRate> get_win_rate_by_puuid_mode(const Sources& sources, const std::string& puuid,
                                                         std::int32_t mode);

// The server's name for the platform of the player's recent history, or "未找到对应的服务器名称".
[[nodiscard]] Result<std::string> get_platform_name_by_puuid(const Sources& sources, const std::string& puuid);

}  // namespace kestrune::analysis
