#pragma once
// A player's ranked standing with readable queue-type and tier names.

#include <string>

#include "analysis/sources.h"
#include "core/result.h"
#include "lcu/model/rank.h"

namespace kestrune::analysis {

// "Failed to get rank by puuid: {}" when the standing cannot be read.
[[nodiscard]] Result<lcu::model::Rank> get_rank_by_puuid(const Sources& sources, const std::string& puuid);

}  // namespace kestrune::analysis
