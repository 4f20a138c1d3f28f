#include "page_probe.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace quillarby::desktop::linux_host {
namespace {

struct Probe {
    std::string script;
    std::string result_path;
    bool ran = false;
};

void write_result(const std::string& path, const std::string& text) {
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::rename(partial.c_str(), path.c_str());
}

void on_finished(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::string> path(static_cast<std::string*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, &error);
    if (value == nullptr) {
        const nlohmann::json failure{{"probeError", error != nullptr ? error->message : "unknown"}};
        g_clear_error(&error);
        write_result(*path, failure.dump());
        return;
    }
    gchar* json = jsc_value_to_json(value, 0);
    write_result(*path, json != nullptr ? json : "null");
    g_free(json);
    g_object_unref(value);
}

} // namespace

std::function<void(WebKitWebView*)> page_probe_from_environment() {
    const char* script_path = std::getenv("QUILLARBY_TEST_PAGE_PROBE");
    const char* result_path = std::getenv("QUILLARBY_TEST_PAGE_PROBE_RESULT");
    if (script_path == nullptr || result_path == nullptr) {
        return {};
    }
    std::ifstream in(script_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto probe = std::make_shared<Probe>(Probe{text.str(), result_path});
    return [probe](WebKitWebView* view) {
        if (probe->ran) {
            return;
        }
        probe->ran = true;
        webkit_web_view_call_async_javascript_function(
            view, probe->script.c_str(), static_cast<gssize>(probe->script.size()), nullptr,
            nullptr, nullptr, nullptr, on_finished, new std::string(probe->result_path));
    };
}

} // namespace quillarby::desktop::linux_host
