#pragma once
// The one way onto the GTK main thread: `post_to_ui` may be called from any thread and runs
// the function later on the main loop. Only main-loop code touches GTK and WebKit.

#include <functional>

namespace kestrune::shell {

void post_to_ui(std::function<void()> fn);

// True on the thread that runs the main loop, while it runs it.
[[nodiscard]] bool on_ui_thread();

}  // namespace kestrune::shell
