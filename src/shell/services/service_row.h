#pragma once
// The shell operations the page reaches as "plugin:<area>|<operation>": one row per
// operation, one file per service. Inside the shell; main thread.

#include <optional>
#include <span>
#include <string_view>

#include "core/result.h"
#include "ipc/invocation.h"
#include "shell/permissions.h"
#include "shell/shell_impl.h"

namespace kestrune::shell {

// One call of an operation that the window's permission table has granted.
struct ServiceCall {
    std::string_view operation;
    const ipc::Payload& args;
    const Scope& scope;  // the grant's scopes
};

using ServiceFn = Result<ipc::Json> (*)(App::Impl& impl, const ServiceCall& call);
// An operation that runs as a task and answers through the responder when it is done.
using ServiceTaskFn = void (*)(App::Impl& impl, const ServiceCall& call, ipc::Responder responder);

struct ServiceRow {
    std::string_view operation;     // "plugin:<area>|<operation>"
    std::optional<Plugin> plugin;   // the plugin the shell must be built with; none for its own areas
    ServiceFn run;                  // answers at once
    ServiceTaskFn start = nullptr;  // in place of `run`: answers later
};

// An operation's answer when it has no value.
[[nodiscard]] inline Result<ipc::Json> done() { return ipc::Json(nullptr); }

// The rows of each service (window.cpp, app.cpp, opener.cpp, process.cpp, updater.cpp, http.cpp).
[[nodiscard]] std::span<const ServiceRow> window_service();
[[nodiscard]] std::span<const ServiceRow> app_service();
[[nodiscard]] std::span<const ServiceRow> opener_service();
[[nodiscard]] std::span<const ServiceRow> process_service();
[[nodiscard]] std::span<const ServiceRow> updater_service();
[[nodiscard]] std::span<const ServiceRow> http_service();

// Every service's rows (service_table.cpp).
[[nodiscard]] std::span<const ServiceRow* const> service_rows();

}  // namespace kestrune::shell
