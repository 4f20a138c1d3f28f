#pragma once
// TEST AID, served only under `--test-chat-script`: a test queues the events of coming turns
// (each "send" takes the oldest script instead of the rule table) and reads back every frame the
// chat sockets received, as sent (key order included). Never used by the desktop program.

#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::sidecar {

class TurnScript {
public:
    void queue(nlohmann::json frames);
    /// The oldest queued script, taken off the queue.
    std::optional<nlohmann::json> take();
    void record(std::string_view frame_text);
    /// The frames' texts, oldest first.
    nlohmann::json received() const;
    void clear_received();

private:
    static constexpr std::size_t kMaxKept = 1000;
    mutable std::mutex mutex_;
    std::deque<nlohmann::json> scripts_;
    std::deque<std::string> received_;
};

} // namespace quillarby::sidecar
