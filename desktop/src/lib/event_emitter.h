#pragma once
// Native -> page events. The platform adapter delivers them to the pages' bridge.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quillarby::desktop {

class EventEmitter {
public:
    virtual ~EventEmitter() = default;
    /// Sends `event` with `payload` to every page.
    virtual void emit_all(std::string_view event, const nlohmann::json& payload) = 0;
    /// Sends `event` with `payload` to the page of the window `label` only.
    virtual void emit_to(std::string_view label, std::string_view event,
                         const nlohmann::json& payload) = 0;
};

} // namespace quillarby::desktop
