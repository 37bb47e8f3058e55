/* The floor of this stack: a bare WebKitGTK window of the program's size with the same
 * compositing choice as the program (KESTRUNE_ACCELERATION=on|off), showing a blank page or
 * the page file given after the size (a script-free copy of the program's page).
 *
 *   bench_bare_window --reply-handler --automation
 * instead shows a blank page with a bare reply handler (one that answers a short JSON text at
 * once) under WebKitWebDriver: the floor of a command's round trip. */
#include <stdlib.h>
#include <string.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

/* ---- the bare reply handler ---- */

static WebKitWebView* reply_view;

static gboolean on_reply_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                                 gpointer data) {
    (void)manager, (void)data;
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "\"dark\"");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession* session, gpointer data) {
    (void)session, (void)data;
    return reply_view;
}

static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer data) {
    (void)context, (void)data;
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), NULL);
}

/* A blank page whose message handler "ipc" answers at once, driven by WebKitWebDriver as the
 * program is (its arguments "--reply-handler --automation"), so the same script times both. */
static int reply_handler(void) {
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), NULL);
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    g_signal_connect(manager, "script-message-with-reply-received::ipc", G_CALLBACK(on_reply_message), NULL);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "ipc", NULL);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    reply_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              manager, "is-controlled-by-automation", TRUE, NULL));
    const char* forced = g_getenv("KESTRUNE_ACCELERATION");
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(reply_view), forced && strcmp(forced, "on") == 0
                                                      ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                      : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(reply_view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    webkit_web_view_load_html(reply_view, "<!doctype html><html><body></body></html>", "http://localhost/");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc > 1 && strcmp(argv[1], "--reply-handler") == 0) return reply_handler();
    const int width = argc > 1 ? atoi(argv[1]) : 1200;
    const int height = argc > 2 ? atoi(argv[2]) : 800;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    const char* forced = g_getenv("KESTRUNE_ACCELERATION");
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(view), forced && strcmp(forced, "on") == 0
                                                ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    if (argc > 3) {
        gchar* uri = g_filename_to_uri(argv[3], NULL, NULL);
        webkit_web_view_load_uri(view, uri);
        g_free(uri);
    } else {
        webkit_web_view_load_html(view, "<!doctype html><html><body></body></html>", NULL);
    }
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
