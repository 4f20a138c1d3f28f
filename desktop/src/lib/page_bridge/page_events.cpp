/*
 * Turns each host event into a script on the calling thread and queues its delivery, so windows
 * are looked up only when the queued task runs.
 */
#include "page_bridge/page_events.h"

#include "page_bridge/bridge_scripts.h"

namespace quillarby::desktop {

void PageEvents::emit_all(std::string_view event, const nlohmann::json& payload) {
    deliver(std::nullopt, event_delivery_script(event, payload));
}

void PageEvents::emit_to(std::string_view label, std::string_view event,
                         const nlohmann::json& payload) {
    deliver(std::string(label), event_delivery_script(event, payload));
}

void PageEvents::deliver(std::optional<std::string> label, std::string script) {
    // The task owns its label and script, but this object and the registry must outlive it.
    loop_.post([this, label = std::move(label), script = std::move(script)] {
        const auto labels = label ? std::vector<std::string>{*label} : windows_.labels();
        for (const auto& each : labels) {
            HostWindow* window = windows_.find_window(each);
            // A window can close before the task runs, so a missing one is skipped.
            if (window != nullptr && window->shows_app_page()) {
                window->run_page_script(script);
            }
        }
    });
}

} // namespace quillarby::desktop
