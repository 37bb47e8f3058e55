#pragma once
// The body of "get_session_data": starts one live-game analysis and answers at once.

#include "analysis/session/session_analysis.h"
#include "core/result.h"
#include "ipc/app_handle.h"

namespace kestrune::command {

// The analysis' events to every view of the page, through the application handle.
[[nodiscard]] analysis::EventEmitter app_event_emitter(ipc::AppHandle app);

// Starts a run on the analysis lane when none is going; a call during a run marks one
// follow-up run instead (later calls fold into it). Nothing waits for the run.
[[nodiscard]] Result<void> get_session_data(ipc::AppHandle app);

}  // namespace kestrune::command
