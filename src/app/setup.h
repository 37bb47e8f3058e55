#pragma once
// The set-up hook: run once by the shell when the application has been built.

#include <span>
#include <string_view>

#include "core/result.h"
#include "core/runtime.h"
#include "ipc/app_handle.h"

namespace kestrune::app {

struct BackgroundTask {
    std::string_view name;
    void (*start)(ipc::AppHandle app, std::stop_token stop);
};

// The background tasks, in the order they start; a new task adds its row here.
[[nodiscard]] std::span<const BackgroundTask> background_tasks();

// Starts every background task as a detached task with its own copy of the handle, in order,
// and reports success; it neither waits for them nor keeps a way to stop them.
[[nodiscard]] Result<void> setup_app(ipc::AppHandle app);

// The same over another list (tests).
[[nodiscard]] Result<void> setup_app(ipc::AppHandle app, std::span<const BackgroundTask> tasks);

}  // namespace kestrune::app
