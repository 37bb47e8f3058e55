#pragma once
// Inside the shell (main thread only unless a comment says otherwise). Not for other modules.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ipc/events.h"
#include "ipc/invocation.h"
#include "shell/page_reloads.h"
#include "shell/permissions.h"
#include "shell/shell.h"
#include "updater/install.h"

namespace kestrune::shell {

// The page's own origin: the embedded table under the "app" scheme.
inline constexpr const char* kPageScheme = "app";
inline constexpr const char* kPageOrigin = "app://localhost";
inline constexpr const char* kAssetBaseUrl = "asset://localhost";
inline constexpr const char* kWindowLabel = "main";

struct UpdaterService;

struct LastPress {
    bool valid = false;
    guint button = 0;
    double x_root = 0;
    double y_root = 0;
    guint32 time = 0;
};

struct App::Impl {
    context::AppContext context;
    const PermissionTable* permissions = nullptr;  // window "main"'s grants of the shell's operations
    ShellOptions options;
    std::set<Plugin> plugins;
    std::vector<std::pair<std::string, ipc::SchemeHandler>> schemes;
    state::AppState* state = nullptr;
    InvokeHandler invoke;
    SetupHook setup;
    std::vector<std::string> argv;

    std::string bridge_token;  // known only to the page's top frame
    ipc::EventHold events;     // the latest of each event, for a page that installs its dispatcher late
    WebKitWebContext* web_context = nullptr;
    WebKitUserContentManager* content_manager = nullptr;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    LastPress last_press;
    std::vector<GtkWidget*> resize_edges;  // shown while the window is not maximized
    PageReloads page_reloads;
    bool reload_pending = false;
    std::shared_ptr<UpdaterService> updater;  // made on the first updater operation
    std::filesystem::path executable;         // read at start: an update renames over it
    int exit_code = 0;
    bool closed = false;
};

// bridge.cpp
void install_bridge(App::Impl& impl);
void install_event_sink(App::Impl& impl);
[[nodiscard]] bool is_page_uri(const char* uri);

// schemes.cpp
void register_schemes(App::Impl& impl);

// services/: one shell operation, already granted; main thread. It answers through the
// responder, at once or, for an operation that runs as a task, later.
void run_shell_operation(App::Impl& impl, std::string_view operation, const ipc::Payload& args, const Scope& scope,
                         ipc::Responder responder);
// Opens a URL with the system's handler through GIO (never a shell), when the scope allows it.
[[nodiscard]] Result<void> open_with_system(std::string_view url, const Scope& scope);

// services/updater.cpp: the release installed by this process that no restart has run yet,
// handed over once (any thread).
[[nodiscard]] std::optional<updater::Installed> take_installed_update(App::Impl& impl);

}  // namespace kestrune::shell
