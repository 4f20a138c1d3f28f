/*
 * Runs scripts named by environment variables inside loaded pages. The returned hook picks a probe
 * by window label and starts its script asynchronously; for the main page, a completion callback
 * then writes the result or the error to a file. The probes are shared state that remembers
 * whether a script has already run.
 */
#include "page_probe.h"

#include "glib_handles.h"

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
    /// Runs again on every later load of its page (a window built anew loads it again).
    bool every_load = false;
};

// Writes beside the target and renames, so a reader waiting for `path` never finds it half
// written.
void write_result(const std::string& path, const std::string& text) {
    const std::string partial = path + ".partial";
    {
        // The inner block closes and flushes the stream before the rename.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::rename(partial.c_str(), path.c_str());
}

void on_finished(GObject* view, GAsyncResult* result, gpointer data) {
    // Takes back the string allocated in run_once, so it is freed on both ways out.
    std::unique_ptr<std::string> path(static_cast<std::string*>(data));
    GErrorOut error;
    const auto value = adopt(webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(view), result, error.out()));
    if (!value) {
        const nlohmann::json failure{{"probeError", error.message("unknown")}};
        write_result(*path, failure.dump());
        return;
    }
    // A result with no JSON form, such as undefined, gives a null string and is written as "null".
    const GText json(jsc_value_to_json(value.get(), 0));
    write_result(*path, json ? json.get() : "null");
}

// A file that can't be opened yields an empty script, not an error.
std::string read_text(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the probe's script the first time its page has loaded; a probe without a result file
// keeps no result.
void run_once(Probe& probe, WebKitWebView* view) {
    if (probe.ran && !probe.every_load) {
        return;
    }
    // Set before the script starts, so a reload while it is still running doesn't start it a
    // second time.
    probe.ran = true;
    // Callback and path are passed together or not at all: the callback is what frees the path.
    webkit_web_view_call_async_javascript_function(
        view, probe.script.c_str(), static_cast<gssize>(probe.script.size()), nullptr, nullptr,
        nullptr, nullptr, probe.result_path.empty() ? nullptr : on_finished,
        probe.result_path.empty() ? nullptr : new std::string(probe.result_path));
}

} // namespace

std::function<void(std::string_view, WebKitWebView*)> page_probe_from_environment() {
    const char* script_path = std::getenv("QUILLARBY_TEST_PAGE_PROBE");
    const char* result_path = std::getenv("QUILLARBY_TEST_PAGE_PROBE_RESULT");
    // Both variables are required; a chat or tray probe alone has no effect.
    if (script_path == nullptr || result_path == nullptr) {
        return {};
    }
    auto main_probe = std::make_shared<Probe>(Probe{read_text(script_path), result_path});
    std::shared_ptr<Probe> chat_probe;
    if (const char* chat_path = std::getenv("QUILLARBY_TEST_CHAT_PROBE")) {
        chat_probe = std::make_shared<Probe>(Probe{read_text(chat_path), {}});
    }
    std::shared_ptr<Probe> tray_probe;
    if (const char* tray_path = std::getenv("QUILLARBY_TEST_TRAY_PROBE")) {
        tray_probe = std::make_shared<Probe>(Probe{read_text(tray_path), {}, false, true});
    }
    // Captured as shared pointers so that copies of the std::function see the same `ran` flags.
    return [main_probe, chat_probe, tray_probe](std::string_view label, WebKitWebView* view) {
        if (label == "main") {
            run_once(*main_probe, view);
        } else if (label == "chat" && chat_probe) {
            run_once(*chat_probe, view);
        } else if (label == "tray-menu" && tray_probe) {
            run_once(*tray_probe, view);
        }
    };
}

} // namespace quillarby::desktop::linux_host
