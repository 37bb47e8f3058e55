// The shell operations the page reaches as "plugin:<area>|<operation>", after the permission
// check. Main thread.

#include <fmt/format.h>
#include <gio/gio.h>

#include "command/args.h"
#include "core/log.h"
#include "shell/shell_impl.h"

namespace kestrune::shell {
namespace {

constexpr const char* kTarget = "kestrune_app_lib::shell::services";

// JSON null is the answer of operations that succeed without a value.
Result<command::Json> done() { return command::Json(nullptr); }

Result<command::Json> start_dragging(App::Impl& impl) {
    const LastPress& p = impl.last_press;
    // The window manager takes over the drag and needs the button, root position and time of a
    // press, so without a recorded one there is nothing to pass on.
    if (!p.valid) return fail("start_dragging needs a pressed mouse button");
    // WebKitGTK has no drag region: the page calls this on a mouse-down in its title bar.
    gtk_window_begin_move_drag(GTK_WINDOW(impl.window), static_cast<gint>(p.button), static_cast<gint>(p.x_root),
                               static_cast<gint>(p.y_root), p.time);
    return done();
}

void quit(App::Impl& impl) {
    // The flag makes this take effect once. gtk_main_quit only marks the loop to end, so the
    // operation still returns its answer.
    if (impl.closed) return;
    impl.closed = true;
    gtk_main_quit();
}

}  // namespace

Result<void> open_with_system(std::string_view url, const Scope& scope) {
    if (!url_in_scope(scope, url)) return fail(fmt::format("Not allowed to open url {}", url));
    GError* error = nullptr;
    // A string_view need not end in a null byte, which the C call relies on, hence the copy.
    const std::string u(url);
    if (!g_app_info_launch_default_for_uri(u.c_str(), nullptr, &error)) {
        // The text is copied out before the error that owns it is freed.
        std::string message = error ? error->message : "no handler";
        if (error) g_error_free(error);
        return fail(fmt::format("Failed to open {}: {}", url, message));
    }
    return ok();
}

// Nothing here checks the caller, so the operation must have passed authorize first. Only open_url
// uses `scope`.
Result<command::Json> run_shell_operation(App::Impl& impl, std::string_view op, const command::Payload& args,
                                          const Scope& scope) {
    // An operation whose plugin is absent skips its branch and ends in the last answer, as not
    // available.
    auto has = [&](Plugin p) { return impl.plugins.count(p) != 0; };
    GtkWindow* window = GTK_WINDOW(impl.window);

    if (op == "plugin:window|minimize") {
        gtk_window_iconify(window);
        return done();
    }
    if (op == "plugin:window|toggle_maximize") {
        if (gtk_window_is_maximized(window)) {
            gtk_window_unmaximize(window);
        } else {
            gtk_window_maximize(window);
        }
        return done();
    }
    if (op == "plugin:window|close") {
        // A request, like a click on the close button, so a delete-event handler can still refuse
        // it.
        gtk_window_close(window);
        return done();
    }
    if (op == "plugin:window|start_dragging") return start_dragging(impl);
    if (op == "plugin:app|name") return command::Json(impl.context.package.name);
    if (op == "plugin:app|identifier") return command::Json(impl.context.identifier);
    if (op == "plugin:app|version") {
        const auto& v = impl.context.package.version;
        return command::Json(fmt::format("{}.{}.{}", v.major, v.minor, v.patch));
    }
    if (op == "plugin:opener|open_url" && has(Plugin::Opener)) {
        auto url = command::decode_arg<std::string>(args, op, "url");
        if (!url) return fail(url.error());
        auto opened = open_with_system(*url, scope);
        if (!opened) return fail(opened.error());
        return done();
    }
    if (op == "plugin:process|exit" && has(Plugin::Process)) {
        auto code = command::decode_arg<std::int32_t>(args, op, "code");
        // Decoded before anything changes, so a missing or malformed code leaves the program
        // running.
        if (!code) return fail(code.error());
        impl.exit_code = *code;
        quit(impl);
        return done();
    }
    if (op == "plugin:process|restart" && has(Plugin::Process)) {
        impl.restart = true;
        quit(impl);
        return done();
    }
    // The main window's capability grants the http operations, so they pass authorize and are
    // turned down here.
    if (op.starts_with("plugin:http|")) return fail("HTTP from the page is not offered");
    // Granted operations without a branch above, such as plugin:window|maximize, end here.
    KLOG_DEBUG(kTarget, "Granted operation {} has no service here", op);
    return fail(fmt::format("{} is not available", op));
}

}  // namespace kestrune::shell
