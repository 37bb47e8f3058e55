#pragma once
// The gameflow session: the game being entered or played, with both teams.

#include "core/result.h"
#include "lcu/model/gameflow_session.h"

namespace kestrune::lcu::api {

// Not cached: every call asks the client.
[[nodiscard]] Result<model::Session> fetch_gameflow_session();

}  // namespace kestrune::lcu::api
