#pragma once
// The full record of single games, kept for the life of the process (a finished game
// does not change).

#include <cstdint>

#include "core/cache.h"
#include "core/result.h"
#include "lcu/model/match_history.h"

namespace kestrune::lcu::api {

// Details by "gameId", 500 games, no expiry.
using GameDetailCache = Cache<std::int64_t, model::GameDetail>;
[[nodiscard]] GameDetailCache& game_detail_cache();

// Callers that miss the same game at the same time share one request and its result.
[[nodiscard]] Result<model::GameDetail> fetch_game_detail(std::int64_t game_id);

// Sets the "gameDetail" of every game of `history`, one request at a time in list order.
// The first failure ends the walk: games before it keep their new detail, it and the
// games after it keep what they had.
[[nodiscard]] Result<void> fill_game_details(model::MatchHistory& history);

}  // namespace kestrune::lcu::api
