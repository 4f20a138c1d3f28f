#pragma once
// A fixed number of places for open connections, shared by every thread of the server. A
// connection holds its place (HTTP, then WebSocket) until it ends.

#include <atomic>
#include <cstddef>
#include <memory>

namespace quillarby::sidecar {

class ConnectionSlots {
public:
    /// Held by one connection; gives its place back when the last copy goes.
    using Slot = std::shared_ptr<void>;

    explicit ConnectionSlots(std::size_t capacity) : state_(std::make_shared<State>(capacity)) {}

    /// A place, or nullptr when all are taken.
    Slot take() const {
        std::size_t used = state_->used.load();
        do {
            if (used >= state_->capacity) {
                return nullptr;
            }
        } while (!state_->used.compare_exchange_weak(used, used + 1));
        return Slot(state_.get(), [state = state_](void*) { state->used.fetch_sub(1); });
    }

    std::size_t in_use() const { return state_->used.load(); }
    std::size_t capacity() const { return state_->capacity; }

private:
    struct State {
        explicit State(std::size_t capacity_) : capacity(capacity_) {}
        const std::size_t capacity;
        std::atomic<std::size_t> used = 0;
    };
    std::shared_ptr<State> state_;
};

} // namespace quillarby::sidecar
