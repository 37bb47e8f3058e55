#include "app/setup.h"

#include <array>

namespace kestrune::app {

std::span<const BackgroundTask> background_tasks() {
    // The three tasks start here, in this order, when their modules exist:
    //   {"run_startup_tasks", ...}         automation start and the game-data lists
    //   {"start_game_state_monitor", ...}  the game-state poll
    //   {"refresh_aram_balance_loop", ...} the ARAM data, at once and every 7200 s
    static constexpr std::array<BackgroundTask, 0> tasks{};
    return tasks;
}

Result<void> setup_app(AppHandle app, std::span<const BackgroundTask> tasks) {
    for (const BackgroundTask& task : tasks) {
        auto start = task.start;
        Runtime::instance().spawn_detached(Lane::Loop, [start, app](std::stop_token stop) { start(app, stop); });
    }
    return ok();
}

Result<void> setup_app(AppHandle app) { return setup_app(app, background_tasks()); }

}  // namespace kestrune::app
