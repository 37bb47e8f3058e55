#pragma once
// The signed-in player and any player by name or by puuid.

#include <string>
#include <string_view>

#include "core/cache.h"
#include "core/result.h"
#include "lcu/model/summoner.h"

namespace kestrune::lcu::api {

// Players found by name are kept under the name, players found by puuid under the puuid,
// in one key space of 500 entries that never expire (a player's record is read once).
// Concurrent look-ups of one key share one request and its result.
using SummonerCache = Cache<std::string, model::Summoner>;
[[nodiscard]] SummonerCache& summoner_cache();

// Never cached: the signed-in player can change at any time.
[[nodiscard]] Result<model::Summoner> fetch_current_summoner();

// `name` is "gameName#tagLine" as the page sends it; the cache key is exactly that text.
[[nodiscard]] Result<model::Summoner> fetch_summoner_by_name(std::string_view name);

[[nodiscard]] Result<model::Summoner> fetch_summoner_by_puuid(std::string_view puuid);

}  // namespace kestrune::lcu::api
