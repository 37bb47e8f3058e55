/* The floor of this stack: a bare WebKitGTK window of the program's size with the same
 * compositing choice as the program (KESTRUNE_ACCELERATION=on|off), showing a blank page or
 * the page file given after the size (a script-free copy of the program's page).
 *
 *   bench_bare_window --reply-round-trips N
 * instead times N round trips through a bare reply handler (one that answers a short JSON
 * text at once), from a page of its own, prints "reply round trip ms: <mean>" and ends. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

/* ---- the bare reply handler ---- */

static const char* reply_page =
    "<!doctype html><html><body><script>\n"
    "(async () => {\n"
    "  const ipc = window.webkit.messageHandlers.ipc;\n"
    "  const n = Number(location.hash.slice(1));\n"
    "  for (let i = 0; i < 20; i++) JSON.parse(await ipc.postMessage({ cmd: 'get_config', args: { key: 'theme' } }));\n"
    "  const start = performance.now();\n"
    "  for (let i = 0; i < n; i++) JSON.parse(await ipc.postMessage({ cmd: 'get_config', args: { key: 'theme' } }));\n"
    "  window.webkit.messageHandlers.done.postMessage((performance.now() - start) / n);\n"
    "})();\n"
    "</script></body></html>";

static gboolean on_reply_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                                 gpointer data) {
    (void)manager, (void)data;
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "\"dark\"");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

static void on_done_message(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data) {
    (void)manager, (void)data;
    printf("reply round trip ms: %.4f\n", jsc_value_to_double(webkit_javascript_result_get_js_value(result)));
    fflush(stdout);
    gtk_main_quit();
}

static int reply_round_trips(int count) {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    g_signal_connect(manager, "script-message-with-reply-received::ipc", G_CALLBACK(on_reply_message), NULL);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "ipc", NULL);
    g_signal_connect(manager, "script-message-received::done", G_CALLBACK(on_done_message), NULL);
    webkit_user_content_manager_register_script_message_handler(manager, "done");
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(manager));
    const char* forced = g_getenv("KESTRUNE_ACCELERATION");
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(view), forced && strcmp(forced, "on") == 0
                                                ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gchar* base = g_strdup_printf("http://localhost/#%d", count);
    webkit_web_view_load_html(view, reply_page, base);
    g_free(base);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc > 2 && strcmp(argv[1], "--reply-round-trips") == 0) return reply_round_trips(atoi(argv[2]));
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
