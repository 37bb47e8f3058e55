/*
 * Reads the lobby afresh on each call and starts the search with a POST whose body is an empty
 * JSON object.
 */
#include "lcu/api/lobby.h"

#include "lcu/api/request.h"

namespace kestrune::lcu::api {

Result<model::Lobby> fetch_lobby() { return detail::get_record<model::Lobby>("lol-lobby/v2/lobby"); }

Result<void> start_matchmaking_search() {
    return util::lcu_post("lol-lobby/v2/lobby/matchmaking/search", Result<std::string>("{}"));
}

}  // namespace kestrune::lcu::api
