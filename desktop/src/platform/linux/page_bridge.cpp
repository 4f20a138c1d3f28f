/*
 * Builds the scripts that join a page to the host. One is injected into the program's own pages
 * with the window's label filled in; the other is made per event and calls the function through
 * which the page receives events.
 */
#include "page_bridge.h"

#include "page_bridge_source.h"

namespace quillarby::desktop::linux_host {
namespace {

constexpr std::string_view kLabelPlaceholder = "__QUILLARBY_WINDOW_LABEL__";

std::string ascii_json(const nlohmann::json& value) {
    // Compact, ASCII-only output; invalid UTF-8 is replaced, where the default handler would
    // throw.
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

} // namespace

bool is_app_origin_uri(std::string_view uri) {
    constexpr std::string_view origin = "quillarby://localhost";
    if (uri.substr(0, origin.size()) != origin) {
        return false;
    }
    const auto rest = uri.substr(origin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::string page_bridge_script(std::string_view label) {
    std::string script(kPageBridgeSource);
    const std::string label_json = ascii_json(std::string(label));
    // The search resumes behind the inserted label, so a label that contains the placeholder
    // cannot make the loop run forever.
    for (auto at = script.find(kLabelPlaceholder); at != std::string::npos;
         at = script.find(kLabelPlaceholder, at + label_json.size())) {
        script.replace(at, kLabelPlaceholder.size(), label_json);
    }
    return script;
}

void install_page_bridge(WebKitUserContentManager* content, std::string_view label) {
    const std::string source = page_bridge_script(label);
    const char* allowed[] = {"quillarby://localhost/*", nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The content manager keeps its own reference, so this one is dropped.
    webkit_user_script_unref(script);
}

std::string event_delivery_script(std::string_view event, const nlohmann::json& payload) {
    // The && guard makes delivery do nothing on a page where the function isn't defined.
    return "window.__QUILLARBY_HOST_DELIVER__&&window.__QUILLARBY_HOST_DELIVER__(" +
           ascii_json(std::string(event)) + "," + ascii_json(payload) + ");";
}

} // namespace quillarby::desktop::linux_host
