#pragma once
// A player's ranked standing with readable queue-type and tier names.

#include <string>

#include "core/result.h"
#include "lcu/model/rank.h"

namespace kestrune::command {

// The look-up's text when the name is unknown; "Failed to get rank by puuid: {}" when the
// standing cannot be read.
[[nodiscard]] Result<lcu::model::Rank> get_rank_by_name(const std::string& name);

}  // namespace kestrune::command
