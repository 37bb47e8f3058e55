#pragma once
// The client's gameflow phase ("Lobby", "ChampSelect", ...), reused for 2 seconds because
// the monitor and every automation task ask for it.

#include <string>

#include "core/result.h"
#include "lcu/api/fresh_value.h"

namespace kestrune::lcu::api {

using PhaseCache = FreshValue<std::string>;
[[nodiscard]] PhaseCache& phase_cache();

[[nodiscard]] Result<std::string> fetch_gameflow_phase();

}  // namespace kestrune::lcu::api
