#pragma once
// A WebSocket stream endpoint as route code sees it: every frame is one JSON text; server frames
// are {"event": "<name>", "payload": {…}}.

#include "http/target.h"

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

namespace quillarby::sidecar {

/// The sending side of one open stream. Safe to use from any thread and after the connection
/// has ended (then it does nothing).
class StreamChannel {
public:
    virtual ~StreamChannel() = default;
    /// Queues one JSON text frame.
    virtual void send(const nlohmann::json& frame) = 0;
    /// Closes the stream normally once queued frames are out.
    virtual void close() = 0;
    /// False once the connection has ended.
    virtual bool is_open() const = 0;
};

/// The receiving side: one object per connection, called on that connection's strand, one call
/// at a time.
class StreamHandler {
public:
    virtual ~StreamHandler() = default;
    virtual void on_open(std::shared_ptr<StreamChannel> channel) {}
    /// The text of every text frame within the bound, before it is parsed.
    virtual void on_frame_text(std::string_view text) {}
    /// One frame that parsed as JSON.
    virtual void on_message(const nlohmann::json& frame) = 0;
    /// A text frame that is not JSON, or a binary frame. Dropped unless the stream answers it.
    virtual void on_unreadable_frame() {}
    /// The largest frame the stream takes; a bigger one closes the connection with 1009
    /// ("message too big"). Zero: the server's own bound alone.
    virtual std::size_t max_frame_bytes() const { return 0; }
    virtual void on_close() {}
};

/// {"event": event, "payload": payload}
nlohmann::json stream_event(std::string_view event, nlohmann::json payload);

} // namespace quillarby::sidecar
