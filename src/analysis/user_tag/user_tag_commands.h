#pragma once
// The bodies of "get_user_tag_by_puuid" and "get_user_tag_by_name" over the real game
// client and the process-wide settings store.

#include <cstdint>
#include <string>

#include "core/result.h"
#include "analysis/user_tag/player_tag.h"
#include "analysis/user_tag/user_tag.h"

namespace kestrune::user_tag {

// The client endpoints and the stored rules.
[[nodiscard]] PlayerTagSources client_player_tag_sources();

[[nodiscard]] Result<UserTag> command_get_user_tag_by_puuid(std::string puuid, std::int32_t mode);
[[nodiscard]] Result<UserTag> command_get_user_tag_by_name(std::string name, std::int32_t mode);

}  // namespace kestrune::user_tag
