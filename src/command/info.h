#pragma once
// The commands that look players up: the signed-in player, a player by name or puuid, and
// the name of the server a player plays on.

#include <string>

#include "command/record_json.h"
#include "core/result.h"

namespace kestrune::command {

[[nodiscard]] Result<RecordJson> get_my_summoner();
[[nodiscard]] Result<RecordJson> get_summoner_by_name(const std::string& name);
[[nodiscard]] Result<RecordJson> get_summoner_by_puuid(const std::string& puuid);
[[nodiscard]] Result<std::string> get_platform_name_by_name(const std::string& name);

}  // namespace kestrune::command
