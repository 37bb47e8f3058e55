#pragma once
// A player's ranked standing; "queueTypeCn" and "tierCn" are left for the callers.

#include <string_view>

#include "core/result.h"
#include "lcu/model/rank.h"

namespace kestrune::lcu::api {

// Not cached: the standing changes after every ranked game. Callers asking for the same
// player at the same time share one request and its result.
[[nodiscard]] Result<model::Rank> fetch_rank_by_puuid(std::string_view puuid);

}  // namespace kestrune::lcu::api
