#pragma once
// Champion select: the session (reused for 1 second, so the pick task, the ban task and
// the live-game analysis share about one request a second), the action update that picks,
// hovers or bans, and the ready-check accept that leads into it.

#include <cstdint>
#include <string>

#include "core/result.h"
#include "lcu/api/fresh_value.h"
#include "lcu/model/champ_select.h"

namespace kestrune::lcu::api {

using ChampSelectSessionCache = FreshValue<model::SelectSession>;
[[nodiscard]] ChampSelectSessionCache& champ_select_session_cache();

[[nodiscard]] Result<model::SelectSession> fetch_champ_select_session();

// Whether an action update locks the choice in ("completed" true) or only shows it.
enum class Choice { Hover, LockIn };

// PATCH of one action: `type` is "pick" or "ban".
[[nodiscard]] Result<void> patch_champ_select_action(std::int32_t action_id, std::int32_t champion_id,
                                                     const std::string& type, Choice choice);

[[nodiscard]] Result<void> accept_ready_check();

}  // namespace kestrune::lcu::api
