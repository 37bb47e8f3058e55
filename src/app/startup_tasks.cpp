/*
 * Spawns the automation start before loading the game-data lists on the calling task, so a slow
 * load does not hold automation back.
 */
#include "app/startup_tasks.h"

#include "core/log.h"
#include "core/runtime.h"
#include "lcu/api/asset.h"

namespace kestrune::app {

void run_startup_tasks(std::function<void()> start_automation) {
    KLOG_INFO("kestrune_app", "Starting automation system...");
    if (start_automation) {
        // Moved into the task, which may outlive this call's parameter.
        Runtime::instance().spawn_detached(Lane::Loop,
                                           [start = std::move(start_automation)](std::stop_token) { start(); });
    }
    (void)lcu::api::init_asset_caches();  // a failure is logged where it happens
}

}  // namespace kestrune::app
