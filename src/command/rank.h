#pragma once
// A player's ranked standing with readable queue-type and tier names.

#include <string>

#include "command/record_json.h"
#include "core/result.h"

namespace kestrune::command {

// The look-up's text when the name is unknown; "Failed to get rank by puuid: {}" when the
// standing cannot be read.
[[nodiscard]] Result<RecordJson> get_rank_by_name(const std::string& name);

}  // namespace kestrune::command
