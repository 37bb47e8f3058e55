#pragma once
// The game-client look-ups the player tag needs, under the names the client connection
// gives them. Declared here until the connection's own headers exist; replace this
// include with theirs then (user_tag_commands.cpp is the only user).

#include <cstdint>
#include <string>

#include "core/result.h"
#include "lcu/model/match_history.h"
#include "lcu/model/summoner.h"

namespace kestrune::lcu::api {

[[nodiscard]] Result<model::Summoner> fetch_summoner_by_name(const std::string& name);
[[nodiscard]] Result<model::Summoner> fetch_summoner_by_puuid(const std::string& puuid);
// Games begIndex to endIndex, both inclusive, through the per-player window cache.
[[nodiscard]] Result<model::MatchHistory> fetch_match_history(const std::string& puuid, std::int32_t beg_index,
                                                              std::int32_t end_index);
// Fills every game's "gameDetail" in list order; stops at the first failure.
[[nodiscard]] Result<void> fill_game_details(model::MatchHistory& history);

}  // namespace kestrune::lcu::api
