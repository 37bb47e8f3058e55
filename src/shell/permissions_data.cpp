// The permission manifests of the shell's areas and plugins, and the one capability: what
// window "main" may call. Resolved once at start (permissions.cpp).

#include <string>
#include <vector>

#include "shell/permissions.h"

namespace kestrune::shell {
namespace {

// Permission names use dashes where operation names use underscores: start_dragging becomes
// start-dragging. Only permission names go through here; the operation in a permission's allow
// list must stay unchanged, since it becomes part of the key that authorize looks up.
std::string dashed(std::string op) {
    for (char& c : op) {
        if (c == '_') c = '-';
    }
    return op;
}

ManifestPermission allow_one(std::string name, std::string op) {
    ManifestPermission p;
    p.name = std::move(name);
    p.allow = {std::move(op)};
    return p;
}

// Members are kept as plain names and looked up only when the table is resolved, so a set may name
// permissions that are not there yet; a name still unknown then makes resolve fail.
ManifestPermission permission_set(std::string name, std::vector<std::string> members) {
    ManifestPermission p;
    p.name = std::move(name);
    p.members = std::move(members);
    // resolve goes by this flag, not by whether `members` is filled: without it the set would
    // count as a permission with no operations and grant nothing.
    p.is_set = true;
    return p;
}

// A permission that allows no operation and only supplies scope entries.
ManifestPermission scope_only(std::string name, std::vector<std::string> patterns) {
    // With `allow` and `deny` left empty, resolve adds these patterns to the area's global scope
    // and grants no operation.
    ManifestPermission p;
    p.name = std::move(name);
    p.scope_allow = std::move(patterns);
    return p;
}

// An area whose every operation has its own "allow-<operation>" permission, and whose
// "default" set holds the operations named in `defaults`.
Manifest area(std::string name, std::string command_area, const std::vector<std::string>& operations,
              const std::vector<std::string>& defaults) {
    Manifest m{std::move(name), std::move(command_area), {}};
    for (const std::string& op : operations) {
        // The name is dashed but the operation is passed as it stands: allow-start-dragging allows
        // start_dragging.
        m.permissions.push_back(allow_one("allow-" + dashed(op), op));
    }
    std::vector<std::string> members;
    // These names must be built the same way as above, and each default must also be in
    // `operations`, or resolve fails with an unknown permission.
    for (const std::string& op : defaults) members.push_back("allow-" + dashed(op));
    m.permissions.push_back(permission_set("default", std::move(members)));
    return m;
}

std::vector<Manifest> build_manifests() {
    // This list serves twice, as the default set and as the start of the full operation list, so a
    // name added here is granted to the page through the core default set without any change to
    // the capability.
    const std::vector<std::string> window_defaults = {"available_monitors",
                                                      "current_monitor",
                                                      "cursor_position",
                                                      "get_all_windows",
                                                      "inner_position",
                                                      "inner_size",
                                                      "internal_toggle_maximize",
                                                      "is_always_on_top",
                                                      "is_closable",
                                                      "is_decorated",
                                                      "is_enabled",
                                                      "is_focused",
                                                      "is_fullscreen",
                                                      "is_maximizable",
                                                      "is_maximized",
                                                      "is_minimizable",
                                                      "is_minimized",
                                                      "is_resizable",
                                                      "is_visible",
                                                      "monitor_from_point",
                                                      "outer_position",
                                                      "outer_size",
                                                      "primary_monitor",
                                                      "scale_factor",
                                                      "theme",
                                                      "title"};
    // A copy, so that the additions below do not reach the default set. The 26 defaults and 19
    // additions give 45 single permissions.
    std::vector<std::string> window_ops = window_defaults;
    // Operations of the area that only a permission of their own grants.
    for (const char* op :
         {"close", "hide", "maximize", "minimize", "show", "start_dragging", "toggle_maximize", "unmaximize",
          "set_title", "set_size", "center", "unminimize", "start_resize_dragging", "set_decorations",
          "set_always_on_top", "set_position", "set_fullscreen", "set_focus", "destroy"}) {
        // A name added here stays refused until the capability lists its permission: allow-close
        // is listed there, allow-set-title is not, so plugin:window|set_title is refused.
        window_ops.push_back(op);
    }
    // This list and the ones down to `process` are passed both as operations and as defaults, so
    // the default set of each of these areas covers its whole list.
    const std::vector<std::string> webview = {"get_all_webviews", "internal_toggle_devtools", "webview_position",
                                              "webview_size"};
    const std::vector<std::string> app = {"bundle_type",     "identifier",    "name",   "register_listener",
                                          "remove_listener", "shell_version", "version"};
    const std::vector<std::string> event = {"emit", "emit_to", "listen", "unlisten"};
    const std::vector<std::string> path = {"basename", "dirname",   "extname", "is_absolute",
                                           "join",     "normalize", "resolve", "resolve_directory"};
    const std::vector<std::string> image = {"from_bytes", "from_path", "new", "rgba", "size"};
    // The window area has a close too, but the keys differ: plugin:resources|close comes with the
    // core default set, while plugin:window|close needs its own capability entry.
    const std::vector<std::string> resources = {"close"};
    const std::vector<std::string> menu = {"append",
                                           "create_default",
                                           "get",
                                           "insert",
                                           "is_checked",
                                           "is_enabled",
                                           "items",
                                           "new",
                                           "popup",
                                           "prepend",
                                           "remove",
                                           "remove_at",
                                           "set_accelerator",
                                           "set_as_app_menu",
                                           "set_as_help_menu_for_nsapp",
                                           "set_as_window_menu",
                                           "set_as_windows_menu_for_nsapp",
                                           "set_checked",
                                           "set_enabled",
                                           "set_icon",
                                           "set_text",
                                           "text"};
    const std::vector<std::string> tray = {"get_by_id",
                                           "new",
                                           "remove_by_id",
                                           "set_icon",
                                           "set_icon_as_template",
                                           "set_menu",
                                           "set_show_menu_on_left_click",
                                           "set_temp_dir_path",
                                           "set_title",
                                           "set_tooltip",
                                           "set_visible"};
    const std::vector<std::string> http = {"fetch", "fetch_cancel", "fetch_send", "fetch_read_body",
                                           "fetch_cancel_body"};
    const std::vector<std::string> updater = {"check", "download", "install", "download_and_install"};
    const std::vector<std::string> process = {"exit", "restart"};

    std::vector<Manifest> m;
    m.push_back(area("core:window", "window", window_ops, window_defaults));
    m.push_back(area("core:webview", "webview", webview, webview));
    m.push_back(area("core:app", "app", app, app));
    m.push_back(area("core:event", "event", event, event));
    m.push_back(area("core:path", "path", path, path));
    m.push_back(area("core:image", "image", image, image));
    m.push_back(area("core:resources", "resources", resources, resources));
    m.push_back(area("core:menu", "menu", menu, menu));
    m.push_back(area("core:tray", "tray", tray, tray));
    // Areas from here on are not members of the core default set, so each needs a capability entry
    // of its own.
    m.push_back(area("http", "http", http, http));
    m.push_back(area("updater", "updater", updater, updater));
    m.push_back(area("process", "process", process, process));

    // open_path gets a permission but stays out of the defaults, and the capability asks only for
    // the default set, so the page may not call plugin:opener|open_path.
    Manifest opener =
        area("opener", "opener", {"open_url", "open_path", "reveal_item_in_dir"}, {"open_url", "reveal_item_in_dir"});
    // The patterns are compared as plain text, case included, and a URL with another start, such
    // as file:, matches none of them.
    opener.permissions.push_back(scope_only("allow-default-urls", {"mailto:*", "tel:*", "http://*", "https://*"}));
    // The default set is already built by now, so the scope permission joins it afterwards.
    // Without it open_url would still be authorized, but with an empty scope, and url_in_scope
    // would turn down every URL.
    for (ManifestPermission& p : opener.permissions) {
        if (p.name == "default") p.members.push_back("allow-default-urls");
    }
    m.push_back(std::move(opener));

    // A set of sets: core:window:default splits into area core:window and permission default,
    // which is a set again. Resolving it goes down to depth 2, for example at allow-title, far
    // below the limit of 16. The command area appears in no key, as no permission here holds
    // operations or patterns.
    m.push_back(
        Manifest{"core",
                 "core",
                 {permission_set("default", {"core:path:default", "core:event:default", "core:window:default",
                                             "core:webview:default", "core:app:default", "core:image:default",
                                             "core:resources:default", "core:menu:default", "core:tray:default"})}});
    return m;
}

}  // namespace

std::span<const Manifest> shell_manifests() {
    // Built on the first call and not changed after, so the returned span stays valid for the life
    // of the program.
    static const std::vector<Manifest> manifests = build_manifests();
    return manifests;
}

const Capability& main_window_capability() {
    static const Capability capability = {.windows = {"main"},
                                          .webviews = {},
                                          .local = true,
                                          .remote_urls = {},
                                          .entries = {
                                              {"core", "default", {}, {}},
                                              {"core:window", "allow-close", {}, {}},
                                              {"core:window", "allow-hide", {}, {}},
                                              {"core:window", "allow-maximize", {}, {}},
                                              {"core:window", "allow-minimize", {}, {}},
                                              {"core:window", "allow-show", {}, {}},
                                              {"core:window", "allow-start-dragging", {}, {}},
                                              {"core:window", "allow-toggle-maximize", {}, {}},
                                              {"core:window", "allow-unmaximize", {}, {}},
                                              {"http", "default", {}, {}},
                                              {"http", "default", {"https://*"}, {}},
                                              {"opener", "default", {}, {}},
                                              {"process", "default", {}, {}},
                                              {"process", "allow-restart", {}, {}},
                                              {"updater", "default", {}, {}},
                                          }};
    return capability;
}

}  // namespace kestrune::shell
