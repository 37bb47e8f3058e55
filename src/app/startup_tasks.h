#pragma once
// The start-up task that the set-up hook starts first: it starts the automation system as
// a task of its own and loads the game-data lists.

#include <functional>

namespace kestrune::app {

// Logs "Starting automation system...", runs `start_automation` (when given) as a detached
// task without waiting for it, then loads the game-data lists once. A failed load is
// logged; the game-state monitor loads them again once the client is there.
void run_startup_tasks(std::function<void()> start_automation = {});

}  // namespace kestrune::app
