#pragma once
// The body of "get_session_data": starts one live-game analysis and answers at once.

#include "core/result.h"
#include "ipc/app_handle.h"

namespace kestrune::command {

// Each call starts one more independent run on the analysis lane; nothing waits for it.
[[nodiscard]] Result<void> get_session_data(AppHandle app);

}  // namespace kestrune::command
