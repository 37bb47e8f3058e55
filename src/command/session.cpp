#include "command/session.h"

#include "analysis/session/session_analysis.h"
#include "core/log.h"
#include "core/runtime.h"

namespace kestrune::command {

Result<void> get_session_data(AppHandle app) {
    KLOG_INFO("kestrune_app_lib::command::session", "get_session_data called");
    Runtime::instance().spawn_detached(Lane::Analysis, [app](std::stop_token) { analysis::session_data_task(app); });
    return {};
}

}  // namespace kestrune::command
