#pragma once
// A broken invariant of the sidecar supervisor (a lock left poisoned by a failed thread) stops
// the program: the message goes to standard error and the process ends with exit code 101.
// Tests replace the stop action to observe the message instead.

#include <functional>
#include <string_view>

namespace quillarby::desktop::sidecar {

using BrokenInvariantStop = std::function<void(std::string_view message)>;

/// Installs `stop` as the action taken on a broken invariant and answers the previous one.
/// An empty function restores the default (message on standard error, exit code 101).
BrokenInvariantStop set_broken_invariant_stop(BrokenInvariantStop stop);

/// Runs the installed stop action; when that returns, the default one ends the process.
[[noreturn]] void stop_on_broken_invariant(std::string_view message);

} // namespace quillarby::desktop::sidecar
