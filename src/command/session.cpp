/*
 * Starts live-game analyses in the background, one at a time. A request asks a process-wide gate
 * for a run and is answered at once, whether or not it is granted. A granted run goes to a task on
 * the analysis lane, which repeats while the gate reports a follow-up, and its results leave as
 * named JSON events through the application handle.
 */
#include "command/session.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/client_sources.h"
#include "analysis/session/run_gate.h"
#include "core/log.h"
#include "core/runtime.h"

namespace kestrune::command {

namespace {
constexpr const char* kLogTarget = "kestrune_app_lib::command::session";

analysis::RunGate& session_gate() {
    static analysis::RunGate gate;
    return gate;
}

// One run over the game client, the settings store and the page's events.
void session_data_task(ipc::AppHandle app) {
    analysis::run_session_analysis(analysis::client_sources(), app_event_emitter(std::move(app)));
}
}  // namespace

analysis::EventEmitter app_event_emitter(ipc::AppHandle app) {
    // The emitter holds its own copy of the handle, so it can outlive this call.
    return [app](std::string_view name, std::string payload_json) -> Result<void> {
        app.emit_text(name, std::move(payload_json));
        return {};
    };
}

Result<void> get_session_data(ipc::AppHandle app) {
    KLOG_INFO(kLogTarget, "get_session_data called");
    // A refusal still answers success, since the running task takes the request up when it calls
    // finish().
    if (!session_gate().request()) return {};
    Runtime::instance().spawn_detached(Lane::Analysis, [app](std::stop_token) {
        do {
            try {
                session_data_task(app);
            } catch (const std::exception& e) {
                // The gate must open again whatever became of the run.
                KLOG_ERROR(kLogTarget, "Failed to process session data: {}", e.what());
            }
        } while (session_gate().finish());
    });
    return {};
}

}  // namespace kestrune::command
