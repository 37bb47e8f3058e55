#pragma once
// The lobby with its members, and the start of the matchmaking search.

#include "core/result.h"
#include "lcu/model/lobby.h"

namespace kestrune::lcu::api {

// Not cached: every call asks the client.
[[nodiscard]] Result<model::Lobby> fetch_lobby();

[[nodiscard]] Result<void> start_matchmaking_search();

}  // namespace kestrune::lcu::api
