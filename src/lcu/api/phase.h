#pragma once
// The client's gameflow phase ("Lobby", "ChampSelect", ...), reused for 2 seconds because
// the monitor and every automation task ask for it.

#include <cstddef>
#include <string>

#include "core/result.h"
#include "lcu/api/fresh_value.h"

namespace kestrune::lcu::api {

// Far above the longest phase name the client uses.
inline constexpr std::size_t kMaxPhaseBytes = 256;

using PhaseCache = FreshValue<std::string>;
[[nodiscard]] PhaseCache& phase_cache();

// The phase, or the request's error text; a phase longer than kMaxPhaseBytes fails to decode.
[[nodiscard]] Result<std::string> fetch_gameflow_phase();

}  // namespace kestrune::lcu::api
