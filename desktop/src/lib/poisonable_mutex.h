#pragma once
// A value behind a lock that remembers a failure: when a thread leaves the lock through an
// exception, the lock counts as poisoned and later users learn of it instead of seeing a
// half-changed value. Each owner decides what a poisoned lock means (an error text, or a stop
// of the program with the lock's message).

#include "stop_program.h"

#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace quillarby::desktop {

template <typename T> class PoisonableMutex {
public:
    /// Access to the value while the lock is held.
    class Guard {
    public:
        Guard(Guard&&) noexcept = default;
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_entry_) {
                owner_->poisoned_ = true;
            }
        }
        T& operator*() const { return owner_->value_; }
        T* operator->() const { return &owner_->value_; }

    private:
        friend class PoisonableMutex;
        explicit Guard(PoisonableMutex& owner)
            : owner_(&owner), lock_(owner.mutex_),
              exceptions_at_entry_(std::uncaught_exceptions()) {}
        PoisonableMutex* owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_at_entry_;
    };

    PoisonableMutex() = default;
    explicit PoisonableMutex(T value) : value_(std::move(value)) {}

    /// The locked value, or nothing when the lock is poisoned.
    std::optional<Guard> lock() {
        Guard guard(*this);
        if (poisoned_) {
            return std::nullopt;
        }
        return std::optional<Guard>(std::move(guard));
    }

    /// The locked value; a poisoned lock stops the program with `poisoned_message`.
    Guard lock_or_stop(std::string_view poisoned_message) {
        auto guard = lock();
        if (!guard) {
            stop_program(poisoned_message);
        }
        return std::move(*guard);
    }

    /// Runs `use` with the locked value and answers its result; a poisoned lock stops the program
    /// with `poisoned_message`, and `use` throwing poisons the lock.
    template <typename Use>
    decltype(auto) with_or_stop(std::string_view poisoned_message, Use&& use) {
        auto guard = lock_or_stop(poisoned_message);
        return std::invoke(std::forward<Use>(use), *guard);
    }

private:
    std::mutex mutex_;
    bool poisoned_ = false;
    T value_{};
};

} // namespace quillarby::desktop
