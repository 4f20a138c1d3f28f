#pragma once
// One bound on the request bodies held in memory at once, shared by every connection. A body is
// held whole until its request is answered, so uploads that never finish would otherwise add up
// without limit (any local process can connect and send slowly).

#include <atomic>
#include <cstddef>
#include <memory>

namespace quillarby::sidecar {

class BodyBudget {
    struct State {
        explicit State(std::size_t capacity_) : capacity(capacity_) {}
        const std::size_t capacity;
        std::atomic<std::size_t> used = 0;
    };

public:
    /// The bytes one request's body holds; given back when it is released or goes.
    class Held {
    public:
        Held() = default;
        ~Held() { release(); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

        std::size_t bytes() const { return bytes_; }
        void release() {
            if (state_ && bytes_ > 0) {
                state_->used.fetch_sub(bytes_);
            }
            bytes_ = 0;
        }

    private:
        friend class BodyBudget;
        std::shared_ptr<State> state_;
        std::size_t bytes_ = 0;
    };

    explicit BodyBudget(std::size_t capacity) : state_(std::make_shared<State>(capacity)) {}

    /// Grows what `held` holds to `total` bytes (it never shrinks here); false, holding what it
    /// held, when the budget has no room for the rest.
    bool hold(Held& held, std::size_t total) const {
        if (total <= held.bytes_) {
            return true;
        }
        const std::size_t more = total - held.bytes_;
        std::size_t used = state_->used.load();
        do {
            if (more > state_->capacity || used > state_->capacity - more) {
                return false;
            }
        } while (!state_->used.compare_exchange_weak(used, used + more));
        held.state_ = state_;
        held.bytes_ = total;
        return true;
    }

    std::size_t in_use() const { return state_->used.load(); }

private:
    std::shared_ptr<State> state_;
};

} // namespace quillarby::sidecar
