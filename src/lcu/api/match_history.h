#pragma once
// A player's match history. Reads that end at index 49 or below are cut from the player's
// window of games 0 to 49, kept 60 seconds; reads that end later ask the client each time.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/cache.h"
#include "core/result.h"
#include "lcu/model/match_history.h"

namespace kestrune::lcu::api {

// The last index of the kept window.
inline constexpr std::int32_t kWindowLastIndex = 49;

// Windows by puuid (exactly as the caller passed it): 50 players, 60 seconds from the insert.
using MatchHistoryCache = Cache<std::string, model::MatchHistory>;
[[nodiscard]] MatchHistoryCache& match_history_cache();

// One uncached request for the games `beg_index` to `end_index`, as the client answers it.
[[nodiscard]] Result<model::MatchHistory> fetch_match_history_page(std::string_view puuid, std::int32_t beg_index,
                                                                   std::int32_t end_index);

// The games `beg_index` to `end_index` (both inclusive). "platformId", "begIndex" and
// "endIndex" are those of the answer the games were cut from. Callers that miss the same
// window at the same time share one request and its result.
[[nodiscard]] Result<model::MatchHistory> fetch_match_history(std::string_view puuid, std::int32_t beg_index,
                                                              std::int32_t end_index);

}  // namespace kestrune::lcu::api
