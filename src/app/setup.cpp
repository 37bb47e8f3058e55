/*
 * Starts the program's background work from a fixed table of named functions. The hook spawns one
 * detached task per row on the loop lane, and each receives the application handle and a stop
 * token. Rows are spawned in table order, but none waits for the one before it to finish.
 */
#include "app/setup.h"

#include <array>

#include "app/startup_tasks.h"
#include "automation/automation_system.h"
#include "fandom/aram_refresh.h"
#include "game_state_monitor/game_state_monitor.h"
#include "state/app_state.h"

namespace kestrune::app {
namespace {

void start_startup_tasks(ipc::AppHandle, std::stop_token) {
    run_startup_tasks([] { automation::start_automation_system(); });
}

void start_monitor(ipc::AppHandle app, std::stop_token) {
    (void)game_state_monitor::start_game_state_monitor(
        [app](std::string_view name, std::string payload_json) { app.emit_text(name, std::move(payload_json)); });
}

void refresh_aram(ipc::AppHandle app, std::stop_token stop) { fandom::refresh_aram_balance_loop(app.state(), stop); }

}  // namespace

// The table is static because the returned span only points at it.
std::span<const BackgroundTask> background_tasks() {
    // In this order.
    static constexpr std::array<BackgroundTask, 3> tasks{{
        {"run_startup_tasks", &start_startup_tasks},
        {"start_game_state_monitor", &start_monitor},
        {"refresh_aram_balance_loop", &refresh_aram},
    }};
    return tasks;
}

Result<void> setup_app(ipc::AppHandle app, std::span<const BackgroundTask> tasks) {
    for (const BackgroundTask& task : tasks) {
        // Copies the function pointer so that the detached task does not refer to a row of the
        // caller's list, which may be gone by then.
        auto start = task.start;
        Runtime::instance().spawn_detached(Lane::Loop, [start, app](std::stop_token stop) { start(app, stop); });
    }
    return ok();
}

Result<void> setup_app(ipc::AppHandle app) { return setup_app(app, background_tasks()); }

}  // namespace kestrune::app
