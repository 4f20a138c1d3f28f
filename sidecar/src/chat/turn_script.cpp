/*
 * Keeps two bounded queues, scripts waiting for coming turns and the texts of received frames,
 * under one mutex, so different threads may call it.
 */
#include "chat/turn_script.h"

namespace quillarby::sidecar {

void TurnScript::queue(nlohmann::json frames) {
    std::lock_guard lock(mutex_);
    // When full, a new script is dropped without notice and those waiting keep their order.
    if (scripts_.size() < kMaxKept) {
        scripts_.push_back(std::move(frames));
    }
}

std::optional<nlohmann::json> TurnScript::take() {
    std::lock_guard lock(mutex_);
    if (scripts_.empty()) {
        return std::nullopt;
    }
    auto frames = std::move(scripts_.front());
    scripts_.pop_front();
    return frames;
}

void TurnScript::record(std::string_view frame_text) {
    std::lock_guard lock(mutex_);
    received_.emplace_back(frame_text);
    // Here the oldest gives way instead.
    if (received_.size() > kMaxKept) {
        received_.pop_front();
    }
}

nlohmann::json TurnScript::received() const {
    std::lock_guard lock(mutex_);
    return nlohmann::json(received_);
}

void TurnScript::clear_received() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

} // namespace quillarby::sidecar
