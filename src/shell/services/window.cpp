// The window service: the page's own title bar (minimise, maximise, close, drag).

#include "core/log.h"
#include "shell/services/service_row.h"

namespace kestrune::shell {
namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::shell::services";

Result<ipc::Json> minimize(App::Impl& impl, const ServiceCall&) {
    gtk_window_iconify(GTK_WINDOW(impl.window));
    return done();
}

Result<ipc::Json> toggle_maximize(App::Impl& impl, const ServiceCall&) {
    GtkWindow* window = GTK_WINDOW(impl.window);
    // Asked of GTK each time rather than remembered here, so the toggle is also right after the
    // window manager or the window's configuration maximized the window.
    if (gtk_window_is_maximized(window)) {
        KLOG_DEBUG(kLogTarget, "Restoring the window");
        gtk_window_unmaximize(window);
    } else {
        KLOG_DEBUG(kLogTarget, "Maximizing the window");
        gtk_window_maximize(window);
    }
    return done();
}

Result<ipc::Json> close_window(App::Impl& impl, const ServiceCall&) {
    // Works like the user closing the window: when GTK then destroys it, on_destroy in shell.cpp
    // ends the main loop.
    gtk_window_close(GTK_WINDOW(impl.window));
    return done();
}

Result<ipc::Json> start_dragging(App::Impl& impl, const ServiceCall&) {
    // Filled by on_button_press and marked invalid by on_button_release in shell.cpp. The window
    // manager takes over the drag from that press, so it needs its button, root coordinates and
    // time, which the page's call does not carry.
    const LastPress& p = impl.last_press;
    if (!p.valid) return fail("start_dragging needs a pressed mouse button");
    // WebKitGTK has no drag region: the page calls this on a mouse-down in its title bar.
    gtk_window_begin_move_drag(GTK_WINDOW(impl.window), static_cast<gint>(p.button), static_cast<gint>(p.x_root),
                               static_cast<gint>(p.y_root), p.time);
    return done();
}

constexpr ServiceRow kRows[] = {
    {"plugin:window|minimize", std::nullopt, minimize},
    {"plugin:window|toggle_maximize", std::nullopt, toggle_maximize},
    {"plugin:window|close", std::nullopt, close_window},
    {"plugin:window|start_dragging", std::nullopt, start_dragging},
};

}  // namespace

std::span<const ServiceRow> window_service() { return kRows; }

}  // namespace kestrune::shell
