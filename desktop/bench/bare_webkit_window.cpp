// Benchmark baseline: a bare WebKitGTK window that loads index.html from the same embedded table
// through the same app-origin scheme, with no host core, bridge or single instance. Prints the
// result of the first-paint probe (argv[1], the body of an async function) and runs on until it
// is ended, so its memory can be read.

#include "app_context.h"
#include "asset_scheme.h"
#include "assets/asset_provider.h"
#include "assets/embedded_assets.h"

#include <fstream>
#include <gtk/gtk.h>
#include <iostream>
#include <sstream>
#include <webkit2/webkit2.h>

namespace {

using namespace quillarby::desktop;

std::string probe_script;

void on_probe_done(GObject* view, GAsyncResult* result, gpointer) {
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, nullptr);
    if (value != nullptr) {
        gchar* text = jsc_value_to_string(value);
        std::cout << text << std::endl;
        g_free(text);
        g_object_unref(value);
    } else {
        std::cout << "{\"firstPaint\":null}" << std::endl;
    }
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED) {
        webkit_web_view_call_async_javascript_function(view, probe_script.c_str(), -1, nullptr,
                                                       nullptr, nullptr, nullptr, on_probe_done,
                                                       nullptr);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: bare_webkit_window PROBE.js" << std::endl;
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    probe_script = text.str();

    gtk_init(&argc, &argv);
    const auto provider = std::make_shared<const AssetProvider>(embedded_asset_table());
    const std::string policy = build_app_context(provider).config.security.content_security_policy;
    linux_host::AppOriginServer origin(*provider, policy);
    WebKitWebContext* context = webkit_web_context_get_default();
    origin.register_on(context);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window), 1360, 760);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "quillarby://localhost/index.html");
    gtk_main();
    return 0;
}
