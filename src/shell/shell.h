#pragma once
// The desktop shell on GTK 3 and WebKitGTK: assembled step by step like the process entry
// reads (services, schemes, managed state, command handler, set-up hook), then built from
// the application context into a running application whose event loop owns the main thread.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "context/app_context.h"
#include "core/result.h"
#include "ipc/app_handle.h"
#include "ipc/invocation.h"
#include "ipc/scheme_response.h"

namespace kestrune::shell {

// The shell services the page may reach as "plugin:<area>|<operation>".
enum class Plugin { Updater, Opener, Http, Process };

struct ShellOptions {
    // Lets WebKitWebDriver drive the program; off unless asked for.
    bool automation = false;
};

// The system's commands: answers every invocation, a name that is no command included.
using InvokeHandler = std::function<void(ipc::Invocation&)>;
using SetupHook = std::function<Result<void>(ipc::AppHandle)>;

class App {
public:
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs the event loop until the window closes or the process service ends it; gives the
    // exit status.
    int run();

    struct Impl;

private:
    friend class ShellBuilder;
    explicit App(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

class ShellBuilder {
public:
    ShellBuilder& plugin(Plugin plugin);
    // Requests of `scheme` go to the handler on the main thread, which answers later.
    ShellBuilder& register_asynchronous_uri_scheme(std::string scheme, ipc::SchemeHandler handler);
    ShellBuilder& manage(state::AppState& state);
    ShellBuilder& invoke_handler(InvokeHandler handler);
    ShellBuilder& setup(SetupHook hook);

    // Opens the window "main" with the page and calls the set-up hook.
    [[nodiscard]] Result<std::unique_ptr<App>> build(context::AppContext context, ShellOptions options,
                                                     std::vector<std::string> argv);

private:
    std::set<Plugin> plugins_;
    std::vector<std::pair<std::string, ipc::SchemeHandler>> schemes_;
    state::AppState* state_ = nullptr;
    InvokeHandler invoke_;
    SetupHook setup_;
};

}  // namespace kestrune::shell
