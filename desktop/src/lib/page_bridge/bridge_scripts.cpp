/*
 * Fills in the JavaScript text that the host runs in a page. The bridge script is a copy of a
 * source template with its placeholders swapped for values, and an event becomes one call
 * expression.
 */
#include "page_bridge/bridge_scripts.h"

#include "page_bridge_source.h"

namespace quillarby::desktop {
namespace {

constexpr std::string_view kLabelPlaceholder = "__QUILLARBY_WINDOW_LABEL__";
constexpr std::string_view kPostPlaceholder = "__QUILLARBY_POST__";
constexpr std::string_view kPostPaintedPlaceholder = "__QUILLARBY_POST_PAINTED__";

std::string ascii_json(const nlohmann::json& value) {
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
    // The search resumes after the inserted value, so a value that holds the placeholder cannot
    // loop forever.
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

} // namespace

std::string page_bridge_script(std::string_view label, const BridgeChannels& channels) {
    std::string script(kPageBridgeSource);
    // The longer placeholder first: the shorter one is its beginning.
    replace_all(script, kPostPaintedPlaceholder, channels.post_painted);
    replace_all(script, kPostPlaceholder, channels.post);
    // The label goes in last, so placeholder text inside it stays as written.
    replace_all(script, kLabelPlaceholder, ascii_json(std::string(label)));
    return script;
}

std::string event_delivery_script(std::string_view event, const nlohmann::json& payload) {
    return "window.__QUILLARBY_HOST_DELIVER__&&window.__QUILLARBY_HOST_DELIVER__(" +
           ascii_json(std::string(event)) + "," + ascii_json(payload) + ");";
}

} // namespace quillarby::desktop
