#pragma once
// The commands that look players up: the signed-in player and a player by name or puuid.

#include <string>

#include "command/record_json.h"
#include "core/result.h"

namespace kestrune::command {

[[nodiscard]] Result<RecordJson> get_my_summoner();
[[nodiscard]] Result<RecordJson> get_summoner_by_name(const std::string& name);
[[nodiscard]] Result<RecordJson> get_summoner_by_puuid(const std::string& puuid);

}  // namespace kestrune::command
