#pragma once
// Runs a piece of work on the UI thread and waits for its answer from another thread (a task's
// thread). The work's own exceptions come back to the waiter; work that the event loop drops
// unrun (the loop ended) comes back as `std::future_error`.

#include "platform.h"

#include <exception>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace quillarby::desktop {

/// Never call from the UI thread itself: it would wait for work queued behind it.
template <typename Work> std::invoke_result_t<Work&> call_on_ui_thread(EventLoop& loop, Work work) {
    using Answer = std::invoke_result_t<Work&>;
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answer = promise->get_future();
    // Only the posted work holds the promise: work dropped unrun breaks it and wakes the waiter.
    loop.post([promise = std::move(promise), work = std::move(work)]() mutable {
        try {
            promise->set_value(work());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return answer.get();
}

} // namespace quillarby::desktop
