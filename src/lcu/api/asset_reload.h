#pragma once
// Loading the game-data lists again once the game client is there. The start-up load
// usually runs before the client does and fails; without a later load the champion, item
// and spell images and the champion options would stay empty for the whole run.

#include <optional>

#include "core/runtime.h"

namespace kestrune::lcu::api {

// Called on every poll that finds the client connected. While the lists are not loaded and
// no load is running, it starts one as a task of its own: at once the first time, then
// only after a pause that doubles after each failed load (2 s, 4 s, ... up to 64 s).
// Gives the started load's handle, or nothing when no load was started.
std::optional<TaskHandle> reload_asset_lists_when_due();

// Forgets the pause and any running load's claim (tests).
void reset_asset_reload_for_testing();

}  // namespace kestrune::lcu::api
