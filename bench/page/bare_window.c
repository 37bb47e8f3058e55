/* The floor of this stack: a bare WebKitGTK window of the program's size with the same
 * compositing choice as the program (KESTRUNE_ACCELERATION=on|off), showing a blank page or
 * the page file given after the size (a script-free copy of the program's page). */
#include <stdlib.h>
#include <string.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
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
