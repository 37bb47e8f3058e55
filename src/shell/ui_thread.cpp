/*
 * Queues functions as one-shot sources on GLib's default main context and tells whether the
 * calling thread owns it.
 */
#include "shell/ui_thread.h"

#include <glib.h>

namespace kestrune::shell {

void post_to_ui(std::function<void()> fn) {
    using Fn = std::function<void()>;
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<Fn*>(data))();
            // Removing the source after one run also triggers the notify below, which frees the
            // function.
            return G_SOURCE_REMOVE;
        },
        new Fn(std::move(fn)), [](gpointer data) { delete static_cast<Fn*>(data); });
}

bool on_ui_thread() { return g_main_context_is_owner(g_main_context_default()) != FALSE; }

}  // namespace kestrune::shell
