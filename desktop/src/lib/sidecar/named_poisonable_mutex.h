#pragma once
// The supervisor's locks: each field behind its own poisonable lock, named by the message that
// stops the program when a failure under that lock has left it poisoned.

#include "poisonable_mutex.h"

#include <string>
#include <utility>

namespace quillarby::desktop::sidecar {

template <typename T> class NamedPoisonableMutex {
public:
    explicit NamedPoisonableMutex(std::string poisoned_message, T initial = T{})
        : poisoned_message_(std::move(poisoned_message)), mutex_(std::move(initial)) {}

    NamedPoisonableMutex(const NamedPoisonableMutex&) = delete;
    NamedPoisonableMutex& operator=(const NamedPoisonableMutex&) = delete;

    /// Runs `use` with the value under the lock and answers its result; a poisoned lock stops
    /// the program with this lock's message.
    template <typename Use> decltype(auto) with(Use&& use) {
        return mutex_.with_or_stop(poisoned_message_, std::forward<Use>(use));
    }

    const std::string& poisoned_message() const { return poisoned_message_; }

private:
    const std::string poisoned_message_;
    PoisonableMutex<T> mutex_;
};

} // namespace quillarby::desktop::sidecar
