#include "command/session.h"

#include <exception>

#include "analysis/session/run_gate.h"
#include "analysis/session/session_analysis.h"
#include "core/log.h"
#include "core/runtime.h"

namespace kestrune::command {

namespace {
analysis::RunGate& session_gate() {
    static analysis::RunGate gate;
    return gate;
}
}  // namespace

Result<void> get_session_data(AppHandle app) {
    KLOG_INFO("kestrune_app_lib::command::session", "get_session_data called");
    if (!session_gate().request()) return {};
    Runtime::instance().spawn_detached(Lane::Analysis, [app](std::stop_token) {
        do {
            try {
                analysis::session_data_task(app);
            } catch (const std::exception& e) {
                // The gate must open again whatever became of the run.
                KLOG_ERROR("kestrune_app_lib::command::session", "Failed to process session data: {}", e.what());
            }
        } while (session_gate().finish());
    });
    return {};
}

}  // namespace kestrune::command
