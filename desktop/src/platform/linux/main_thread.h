#pragma once
// Runs work on the GTK main loop's thread. `g_main_context_invoke` alone is not enough: called on
// another thread while the main loop is between two iterations, it acquires the default context
// and runs the function right there, on the wrong thread (and WebKit stops the process when it is
// called off its main thread).

#include <glib.h>

namespace quillarby::desktop::linux_host {

/// Calls `function(data)` at once when this thread owns the main context, else queues it on the
/// main loop. The function's result is ignored.
inline void run_on_main_thread(GSourceFunc function, gpointer data) {
    if (g_main_context_is_owner(g_main_context_default())) {
        function(data);
    } else {
        g_idle_add(function, data);
    }
}

} // namespace quillarby::desktop::linux_host
