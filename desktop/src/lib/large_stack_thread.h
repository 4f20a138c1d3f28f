#pragma once
// Running a body on a thread with a chosen stack reservation (the standard thread has no
// portable way to set it).

#include "host_types.h"

#include <cstddef>
#include <functional>

namespace quillarby::desktop {

/// Runs `body` on a new thread whose stack reservation is `stack_bytes` and waits until it has
/// finished. Answers an error text when the thread cannot be created ("unable to create thread
/// with <n>MiB stack: …") or joined. `body` must not throw.
Result<> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> body);

} // namespace quillarby::desktop
