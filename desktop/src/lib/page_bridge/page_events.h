#pragma once
// Host events to the pages: each becomes a delivery script that runs, on the UI thread, in the
// page of every window (emit_all) or of the one window (emit_to) that shows one of the
// program's own pages. Safe to call from any thread.

#include "event_emitter.h"
#include "platform.h"

#include <optional>
#include <string>

namespace quillarby::desktop {

class PageEvents final : public EventEmitter {
public:
    PageEvents(WindowRegistry& windows, EventLoop& loop) : windows_(windows), loop_(loop) {}

    void emit_all(std::string_view event, const nlohmann::json& payload) override;
    void emit_to(std::string_view label, std::string_view event,
                 const nlohmann::json& payload) override;

private:
    void deliver(std::optional<std::string> label, std::string script);
    WindowRegistry& windows_;
    EventLoop& loop_;
};

} // namespace quillarby::desktop
