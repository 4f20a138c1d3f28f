#pragma once
// A value behind its own mutex that remembers a failure: when code running under the lock throws,
// the value may be half-changed, so the mutex is marked poisoned and every later user stops the
// program with the mutex's message (a broken invariant).

#include "sidecar/broken_invariant.h"

#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace quillarby::desktop::sidecar {

template <typename T> class PoisonableMutex {
public:
    explicit PoisonableMutex(std::string poisoned_message, T initial = T{})
        : poisoned_message_(std::move(poisoned_message)), value_(std::move(initial)) {}

    PoisonableMutex(const PoisonableMutex&) = delete;
    PoisonableMutex& operator=(const PoisonableMutex&) = delete;

    /// Runs `use` with the value under the lock and answers its result.
    template <typename Use> decltype(auto) with(Use&& use) {
        std::unique_lock lock(mutex_);
        if (poisoned_) {
            lock.unlock();
            stop_on_broken_invariant(poisoned_message_);
        }
        try {
            return std::invoke(std::forward<Use>(use), value_);
        } catch (...) {
            poisoned_ = true;
            throw;
        }
    }

    const std::string& poisoned_message() const { return poisoned_message_; }

private:
    std::mutex mutex_;
    bool poisoned_ = false;
    const std::string poisoned_message_;
    T value_;
};

} // namespace quillarby::desktop::sidecar
