/*
 * Builds the program's GTK window and its WebKitGTK view, holds the view on the page, and runs the
 * main loop. ShellBuilder gathers plugins, schemes, state and hooks, and build() moves them into
 * one App::Impl. The signal handlers get that Impl's address as their data, so it must stay in
 * place while the widgets live. Through it they share the last mouse press, the `closed` flag that
 * keeps gtk_main_quit to one call, and the state of a pending reload. run() blocks until the loop
 * ends and returns the exit code.
 */
#include "shell/shell.h"

#include <unistd.h>

#include <fmt/format.h>

#include "core/log.h"
#include "ipc/events.h"
#include "shell/gobject_ptr.h"
#include "shell/icon_pixbuf.h"
#include "shell/resize_edges.h"
#include "shell/shell_impl.h"
#include "updater/install.h"

namespace kestrune::shell {
namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::shell";

// ---- window and view signals (main thread) ----

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto& impl = *static_cast<App::Impl*>(data);
    // A double click also sends GDK_2BUTTON_PRESS, which is passed over. Root coordinates and time
    // are kept because start_dragging hands them to the window manager.
    if (event->type == GDK_BUTTON_PRESS) {
        impl.last_press = {true, event->button, event->x_root, event->y_root, event->time};
    }
    return FALSE;  // the page gets the press as well
}

gboolean on_button_release(GtkWidget*, GdkEventButton*, gpointer data) {
    // The other values stay as they were, so a reader must test `valid` first.
    static_cast<App::Impl*>(data)->last_press.valid = false;
    return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
    auto& impl = *static_cast<App::Impl*>(data);
    // The widgets are going away, so both pointers are cleared: ~App then skips its
    // gtk_widget_destroy, and a reload that falls due later finds no view.
    impl.view = nullptr;
    impl.window = nullptr;
    // After quit() in process.cpp the flag is already set, and ~App destroys the window once the
    // loop has ended; gtk_main_quit must not be called again then.
    if (!impl.closed) {
        impl.closed = true;
        gtk_main_quit();
    }
}

// Button 0 means that no mouse button was involved, as with a link followed by keyboard, and 1 is
// the primary button. Alt or Meta held down rules the click out, while Ctrl and Shift do not.
bool is_user_click(WebKitNavigationAction* action) {
    const guint mods = webkit_navigation_action_get_modifiers(action);
    return webkit_navigation_action_is_user_gesture(action) && webkit_navigation_action_get_mouse_button(action) <= 1 &&
           (mods & (GDK_MOD1_MASK | GDK_META_MASK)) == 0;
}

// The page stays on its own origin. Links that leave it open with the system's handler when
// the user clicked them and the opener's scope allows their scheme; anything else is dropped.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    auto& impl = *static_cast<App::Impl*>(data);
    // A response decision is not a navigation decision, so it has to leave before the cast below.
    // FALSE hands it to WebKit's default handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A string_view must not be made from a null pointer, so a missing address becomes an empty
    // one.
    const std::string_view u = uri ? uri : "";
    // Tested for the navigation type alone: a request for a new window is ignored below even when
    // it names the page's own address.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        (is_page_uri(uri) || u == "about:blank" || u == "about:srcdoc" || u.starts_with("data:"))) {
        return FALSE;  // frames of the page itself; the main frame is held on the origin below
    }
    // Settled before the opener is tried, so the view stays where it is whether or not the
    // system's handler starts.
    webkit_policy_decision_ignore(decision);
    // A new-window request counts as a link whatever its navigation type, but it still has to pass
    // is_user_click.
    const bool link = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    if (link && is_user_click(action) && impl.plugins.count(Plugin::Opener)) {
        // The same grant that limits the page's open_url call limits clicked links. With no
        // "opener" entry the link is dropped.
        const auto& globals = impl.permissions->global_scopes();
        if (auto opener = globals.find("opener"); opener != globals.end()) {
            if (auto opened = open_with_system(u, opener->second); !opened) {
                KLOG_WARN(kLogTarget, "{}", opened.error());
            }
        }
    } else {
        KLOG_DEBUG(kLogTarget, "Refused a navigation away from the page");
    }
    return TRUE;
}

// The main frame never shows anything but the page: a load that leaves the origin (a data:
// or about: document in the top frame) goes back to the page.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto& impl = *static_cast<App::Impl*>(data);
    // Looked at twice: at the start, to stop a stray load early, and at the commit, when the
    // view's address is that of the document it now holds.
    if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_COMMITTED) return;
    // The load requested at the end of this handler returns here when its own events arrive, which
    // keeps the handler from looping.
    if (is_page_uri(webkit_web_view_get_uri(view))) return;
    KLOG_WARN(kLogTarget, "The main frame left the page; loading the page again");
    webkit_web_view_stop_loading(view);
    const std::string page = fmt::format("{}/{}", kPageOrigin, impl.context.window.url);
    webkit_web_view_load_uri(view, page.c_str());
}

// Returning null refuses the new web view, so the program keeps to its single one.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

const char* termination_reason(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "exceeded its memory limit";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "terminated";
    }
    // Reached by a reason that the installed WebKitGTK knows and this switch does not.
    return "unknown";
}

void load_page(App::Impl& impl) {
    // The time noted here pairs with page_reloads.ended() in on_web_process_terminated, which
    // yields the wait before the next try. A load after a lost web process therefore has to go
    // through this function.
    impl.page_reloads.loaded(std::chrono::steady_clock::now());
    const std::string page = fmt::format("{}/{}", kPageOrigin, impl.context.window.url);
    webkit_web_view_load_uri(impl.view, page.c_str());
}

gboolean on_reload_due(gpointer data) {
    auto& impl = *static_cast<App::Impl*>(data);
    // Cleared before loading, so that a new end of the web process can schedule another try.
    impl.reload_pending = false;
    // The window may have closed while the timer ran; on_destroy has then cleared the view.
    if (!impl.closed && impl.view) {
        KLOG_INFO(kLogTarget, "Loading the page again after its web process ended");
        load_page(impl);
    }
    return G_SOURCE_REMOVE;
}

// The page comes back whatever ended its process (the backend and its state are untouched):
// at once after a page that ran for a while, later and later after one that keeps ending its
// process as it loads.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto& impl = *static_cast<App::Impl*>(data);
    KLOG_ERROR(kLogTarget, "The web process ended ({}: {})", static_cast<int>(reason), termination_reason(reason));
    // One timer at a time: a second end reported while a reload is waiting neither adds another
    // nor lengthens the wait.
    if (impl.closed || impl.reload_pending) return;
    const auto wait = impl.page_reloads.ended(std::chrono::steady_clock::now());
    if (wait.count() > 0) {
        // Rounded up, so a wait of 1500 ms is logged as 2 s and a short one never as 0 s.
        KLOG_WARN(kLogTarget, "The page ended its web process again soon after loading; the next try is in {} s",
                  std::chrono::ceil<std::chrono::seconds>(wait).count());
    }
    impl.reload_pending = true;
    // The count is passed as milliseconds. Even a wait of 0 goes through the main loop, so the
    // page is loaded after this signal handler has returned.
    g_timeout_add(static_cast<guint>(wait.count()), on_reload_due, &impl);
}

// ---- resize edges ----

// The frameless window resizes from thin bands along its sides, as a framed one does from its
// border: a band shows the resize cursor and a press on it hands the resize to the window
// manager. The bands lie above the web view, so the page never sees those presses.
GdkWindowEdge edge_of(App::Impl& impl, GtkWidget* band, double x, double y) {
    GtkWidget* content = gtk_bin_get_child(GTK_BIN(impl.window));
    gint cx = 0;
    gint cy = 0;
    // Turns the point from the band's coordinates into the content's. With content 800 wide and a
    // band 5 wide on its right side, x = 2 in the band becomes 797, which can be compared with the
    // full size.
    gtk_widget_translate_coordinates(band, content, static_cast<gint>(x), static_cast<gint>(y), &cx, &cy);
    // A band lies wholly on its side; a point that cannot be placed takes the band's own side.
    const auto fallback = static_cast<GdkWindowEdge>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(band), "edge")));
    return resize_edge_at(cx, cy, gtk_widget_get_allocated_width(content), gtk_widget_get_allocated_height(content))
        .value_or(fallback);
}

gboolean on_edge_motion(GtkWidget* band, GdkEventMotion* event, gpointer data) {
    auto& impl = *static_cast<App::Impl*>(data);
    GdkWindow* window = gtk_widget_get_window(band);
    if (!window) return FALSE;
    // Worked out again on each motion, because the edge depends on where along the band the
    // pointer is.
    const GObjectPtr<GdkCursor> cursor(gdk_cursor_new_from_name(
        gtk_widget_get_display(band), resize_cursor_name(edge_of(impl, band, event->x, event->y))));
    gdk_window_set_cursor(window, cursor.get());  // the window keeps its own reference
    return TRUE;
}

gboolean on_edge_press(GtkWidget* band, GdkEventButton* event, gpointer data) {
    auto& impl = *static_cast<App::Impl*>(data);
    // Other buttons and the extra double-click event are swallowed too: TRUE ends the handling
    // here, so nothing further happens with a press on a band.
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return TRUE;
    const GdkWindowEdge edge = edge_of(impl, band, event->x, event->y);
    KLOG_DEBUG(kLogTarget, "Resizing the window from edge {}", static_cast<int>(edge));
    gtk_window_begin_resize_drag(GTK_WINDOW(impl.window), edge, static_cast<gint>(event->button),
                                 static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
    return TRUE;
}

// A maximized window has no edges to resize from.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto& impl = *static_cast<App::Impl*>(data);
    const bool maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    // Hidden bands take no input, so while the window is maximized the page gets the presses along
    // its sides.
    for (GtkWidget* band : impl.resize_edges) gtk_widget_set_visible(band, !maximized);
    return FALSE;
}

GtkWidget* resize_band(App::Impl& impl, GdkWindowEdge side, GtkAlign halign, GtkAlign valign, int width, int height) {
    GtkWidget* band = gtk_event_box_new();
    // Without a visible window the box catches events but paints nothing over the page.
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(band), FALSE);
    gtk_widget_set_halign(band, halign);
    gtk_widget_set_valign(band, valign);
    gtk_widget_set_size_request(band, width, height);
    gtk_widget_add_events(band, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
    // The band's own side, which edge_of falls back on.
    g_object_set_data(G_OBJECT(band), "edge", GINT_TO_POINTER(static_cast<int>(side)));
    g_signal_connect(band, "motion-notify-event", G_CALLBACK(on_edge_motion), &impl);
    g_signal_connect(band, "button-press-event", G_CALLBACK(on_edge_press), &impl);
    impl.resize_edges.push_back(band);
    return band;
}

// The web view inside an overlay that carries the four bands.
void add_resize_edges(App::Impl& impl, GtkWidget* view) {
    GtkWidget* overlay = gtk_overlay_new();
    // The view is the overlay's main child, and the bands added after it are stacked above it.
    gtk_container_add(GTK_CONTAINER(overlay), view);
    const int b = kResizeBorder;
    // FILL stretches a band along its side and -1 asks for no size there, so this one is as wide
    // as the content and kResizeBorder high. Bands overlap in the corners; edge_of works from
    // content coordinates, so a corner gives the same edge whichever band has the pointer.
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay),
                            resize_band(impl, GDK_WINDOW_EDGE_NORTH, GTK_ALIGN_FILL, GTK_ALIGN_START, -1, b));
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay),
                            resize_band(impl, GDK_WINDOW_EDGE_SOUTH, GTK_ALIGN_FILL, GTK_ALIGN_END, -1, b));
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay),
                            resize_band(impl, GDK_WINDOW_EDGE_WEST, GTK_ALIGN_START, GTK_ALIGN_FILL, b, -1));
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay),
                            resize_band(impl, GDK_WINDOW_EDGE_EAST, GTK_ALIGN_END, GTK_ALIGN_FILL, b, -1));
    gtk_container_add(GTK_CONTAINER(impl.window), overlay);
    g_signal_connect(impl.window, "window-state-event", G_CALLBACK(on_window_state), &impl);
}

// ---- automation ----

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
    // Automation drives the existing view instead of a new one, which is why build_view marks that
    // view as controlled by automation.
    return static_cast<App::Impl*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto& impl = *static_cast<App::Impl*>(data);
    // The session takes its own reference below; this one is released when the handler returns.
    const GObjectPtr<WebKitApplicationInfo> info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), impl.context.product_name.c_str());
    const auto& v = impl.context.package.version;
    webkit_application_info_set_version(info.get(), static_cast<guint64>(v.major), static_cast<guint64>(v.minor),
                                        static_cast<guint64>(v.patch));
    webkit_automation_session_set_application_info(session, info.get());
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), &impl);
    KLOG_INFO(kLogTarget, "Automation session started");
}

void build_window(App::Impl& impl) {
    const context::WindowConfig& w = impl.context.window;
    GtkSettings* settings = gtk_settings_get_default();
    // There are no default settings without a default screen, so the pointer is tested.
    if (settings) g_object_set(settings, "gtk-application-prefer-dark-theme", w.theme == context::Theme::Dark, nullptr);

    impl.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(impl.window);
    gtk_window_set_title(window, w.title.c_str());
    gtk_window_set_default_size(window, w.width, w.height);
    // For a toplevel window the size request acts as the minimum size.
    gtk_widget_set_size_request(impl.window, w.min_width, w.min_height);
    gtk_window_set_position(window, w.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
    gtk_window_set_decorated(window, w.decorations);
    gtk_window_set_resizable(window, w.resizable);
    gtk_window_set_keep_above(window, w.always_on_top);
    gtk_window_set_skip_taskbar_hint(window, w.skip_taskbar);
    gtk_window_set_accept_focus(window, w.focusable);
    gtk_window_set_focus_on_map(window, w.focus);
    if (const GObjectPtr<GdkPixbuf> icon{icon_pixbuf(impl.context.default_window_icon)}) {
        gtk_window_set_icon(window, icon.get());  // the window keeps its own reference
    } else {
        KLOG_WARN(kLogTarget, "The window icon does not match its size; the window shows none");
    }
    if (w.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(impl.window);
        // A visual with alpha is what lets the desktop show through, and it has to be set before
        // the window is realized. A screen without one leaves the default visual in place.
        if (GdkVisual* rgba = screen ? gdk_screen_get_rgba_visual(screen) : nullptr) {
            gtk_widget_set_visual(impl.window, rgba);
        }
        // GTK then leaves out the theme's background, which would otherwise cover the transparent
        // parts.
        gtk_widget_set_app_paintable(impl.window, TRUE);
    }
    gtk_widget_set_name(impl.window, kWindowLabel);
    g_signal_connect(impl.window, "destroy", G_CALLBACK(on_destroy), &impl);
}

// A desktop program has no browser menu: only a text field keeps its edit actions.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
    if (!webkit_hit_test_result_context_is_editable(hit)) {
        KLOG_DEBUG(kLogTarget, "No context menu outside a text field");
        // TRUE tells WebKit not to show the menu.
        return TRUE;
    }
    // Holds a reference to each kept item, because remove_all drops the menu's own and could free
    // them before they are appended again. Their order stays the same.
    std::vector<GObjectPtr<WebKitContextMenuItem>> keep;
    for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
        switch (webkit_context_menu_item_get_stock_action(item)) {
            case WEBKIT_CONTEXT_MENU_ACTION_CUT:
            case WEBKIT_CONTEXT_MENU_ACTION_COPY:
            case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
            case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
            case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
            case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
                keep.push_back(GObjectPtr<WebKitContextMenuItem>::ref(item));
                break;
            default: break;
        }
    }
    webkit_context_menu_remove_all(menu);
    for (const auto& item : keep) webkit_context_menu_append(menu, item.get());
    // With no edit action left, the menu is suppressed rather than shown empty.
    return keep.empty() ? TRUE : FALSE;
}

// Whether the machine can composite in hardware: a render node of a real GPU, and no software
// GL asked for. On software GL, accelerated compositing costs several times the CPU and much
// more memory, and paints blank frames after a page change.
bool hardware_gl_available() {
    const char* soft = g_getenv("LIBGL_ALWAYS_SOFTWARE");
    // Unset, empty and "0" do not ask for software GL; "1" or another text does.
    if (soft && *soft && g_strcmp0(soft, "0") != 0) return false;
    const char* gallium = g_getenv("GALLIUM_DRIVER");
    if (gallium && (g_str_has_prefix(gallium, "llvmpipe") || g_str_has_prefix(gallium, "softpipe"))) return false;
    GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
    if (!dir) return false;
    bool found = false;
    while (const char* name = g_dir_read_name(dir)) {
        // Passes "renderD128" and skips "card0" and the other entries.
        if (!g_str_has_prefix(name, "renderD")) continue;
        const std::string node = fmt::format("/dev/dri/{}", name);
        // A virtual node (vgem) has no GL of its own: Mesa falls back to software on it.
        gchar* driver = g_file_read_link(fmt::format("/sys/class/drm/{}/device/driver", name).c_str(), nullptr);
        // When the driver link cannot be read the node counts as real, and the access test below
        // decides.
        const bool virtual_node = driver && g_str_has_suffix(driver, "/vgem");
        g_free(driver);
        // A node this user cannot both read and write is of no use, so the search goes on; one
        // usable node is enough.
        if (!virtual_node && access(node.c_str(), R_OK | W_OK) == 0) {
            found = true;
            // Leaves the loop instead of returning, so that the directory is closed below.
            break;
        }
    }
    g_dir_close(dir);
    return found;
}

// "on" or "off" in KESTRUNE_ACCELERATION overrides the choice, to measure the other way.
WebKitHardwareAccelerationPolicy acceleration_policy() {
    // g_strcmp0 accepts the null of an unset variable. Other values, "ON" included, match neither
    // word and leave the choice to the hardware test.
    const char* forced = g_getenv("KESTRUNE_ACCELERATION");
    if (g_strcmp0(forced, "on") == 0) return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
    if (g_strcmp0(forced, "off") == 0) return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
    return hardware_gl_available() ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                   : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

void build_view(App::Impl& impl) {
    const context::WindowConfig& w = impl.context.window;
    // These three properties can be set only while the view is being created, so the web context
    // and the content manager must exist before this function runs.
    impl.view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", impl.web_context, "user-content-manager", impl.content_manager,
        "is-controlled-by-automation", impl.options.automation ? TRUE : FALSE, nullptr));
    WebKitSettings* s = webkit_web_view_get_settings(impl.view);
    webkit_settings_set_enable_javascript(s, w.javascript_enabled);
    webkit_settings_set_enable_developer_extras(s, w.devtools);
    webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(s, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(s, FALSE);
    webkit_settings_set_allow_modal_dialogs(s, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
    const WebKitHardwareAccelerationPolicy policy = acceleration_policy();
    webkit_settings_set_hardware_acceleration_policy(s, policy);
    KLOG_INFO(kLogTarget, "Accelerated compositing {}",
              policy == WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER ? "off" : "on");
    if (w.transparent) {
        // Zero alpha lets the window behind the view show through; build_window prepares that
        // window under the same setting.
        const GdkRGBA clear = {0, 0, 0, 0};
        webkit_web_view_set_background_color(impl.view, &clear);
    }
    // start_dragging relies on the press and release recorded by the two handlers connected next.
    gtk_widget_add_events(GTK_WIDGET(impl.view), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(impl.view, "button-press-event", G_CALLBACK(on_button_press), &impl);
    g_signal_connect(impl.view, "button-release-event", G_CALLBACK(on_button_release), &impl);
    g_signal_connect(impl.view, "decide-policy", G_CALLBACK(on_decide_policy), &impl);
    g_signal_connect(impl.view, "load-changed", G_CALLBACK(on_load_changed), &impl);
    g_signal_connect(impl.view, "create", G_CALLBACK(on_create), &impl);
    g_signal_connect(impl.view, "context-menu", G_CALLBACK(on_context_menu), &impl);
    g_signal_connect(impl.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &impl);
    // Without a system frame the window resizes from edges of its own.
    if (w.resizable && !w.decorations) {
        add_resize_edges(impl, GTK_WIDGET(impl.view));
    } else {
        gtk_container_add(GTK_CONTAINER(impl.window), GTK_WIDGET(impl.view));
    }
}

}  // namespace

App::App(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

App::~App() {
    // Removed before the window is destroyed, so an event emitted during the teardown finds no
    // sink.
    ipc::set_event_sink(nullptr);
    // The pointer is null when the user has already closed the window.
    if (impl_->window) gtk_widget_destroy(impl_->window);
}

int App::run() {
    // If the program was closed before the loop began, the one call to gtk_main_quit has been
    // spent and gtk_main would not return.
    if (!impl_->closed) gtk_main();
    ipc::set_event_sink(nullptr);
    return impl_->exit_code;
}

ShellBuilder& ShellBuilder::plugin(Plugin plugin) {
    // The set is read twice later: run_shell_operation refuses a row whose plugin is not in it,
    // and clicked links open only with Plugin::Opener.
    plugins_.insert(plugin);
    return *this;
}

ShellBuilder& ShellBuilder::register_asynchronous_uri_scheme(std::string scheme, ipc::SchemeHandler handler) {
    schemes_.emplace_back(std::move(scheme), std::move(handler));
    return *this;
}

ShellBuilder& ShellBuilder::manage(state::AppState& state) {
    // Only the address is kept, and build() passes it on, so the state must outlive the App.
    state_ = &state;
    return *this;
}

ShellBuilder& ShellBuilder::invoke_handler(InvokeHandler handler) {
    invoke_ = std::move(handler);
    return *this;
}

ShellBuilder& ShellBuilder::setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
}

Result<std::unique_ptr<App>> ShellBuilder::build(context::AppContext context, ShellOptions options,
                                                 std::vector<std::string> argv) {
    if (!context.page_files) return fail("the application context is incomplete");
    // Unlike gtk_init, this reports a missing display instead of ending the process. Both tests
    // come before the moves below, so a refusal here leaves the builder's contents in place.
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");

    // On the heap, so the address given to the signal handlers stays the same when the pointer
    // moves into the App.
    auto impl = std::make_unique<App::Impl>();
    impl->context = std::move(context);
    impl->permissions = &main_window_permissions();
    impl->options = options;
    // The builder's plugins, schemes and hooks are moved out, so one builder serves one successful
    // build.
    impl->plugins = std::move(plugins_);
    impl->schemes = std::move(schemes_);
    impl->state = state_;
    impl->invoke = std::move(invoke_);
    impl->setup = std::move(setup_);
    impl->argv = std::move(argv);
    // On failure the path stays empty, and restart and download_and_install then answer that the
    // program's own file cannot be found.
    if (auto exe = updater::current_executable()) impl->executable = std::move(*exe);

    g_set_prgname(impl->context.product_name.c_str());
    g_set_application_name(impl->context.product_name.c_str());

    impl->web_context = webkit_web_context_new();
    webkit_web_context_set_automation_allowed(impl->web_context, options.automation);
    if (options.automation) {
        g_signal_connect(impl->web_context, "automation-started", G_CALLBACK(on_automation_started), impl.get());
    }
    // The order counts: build_view hands over the content manager and puts the view into the
    // window, so both must be there first, and load_page needs the view.
    register_schemes(*impl);
    install_bridge(*impl);
    build_window(*impl);
    build_view(*impl);
    install_event_sink(*impl);

    load_page(*impl);
    if (impl->context.window.visible) gtk_widget_show_all(impl->window);
    // Comes after show_all, which also shows the resize bands; the state change that follows hides
    // them through on_window_state.
    if (impl->context.window.maximized) gtk_window_maximize(GTK_WINDOW(impl->window));

    std::unique_ptr<App> app(new App(std::move(impl)));
    // `impl` is empty after the move, so the hook is reached through the App. It runs last, with
    // the window built and the page's load already requested, and its error becomes build()'s.
    if (app->impl_->setup) TRY_VOID(app->impl_->setup(ipc::AppHandle(app->impl_->state)));
    return app;
}

}  // namespace kestrune::shell
