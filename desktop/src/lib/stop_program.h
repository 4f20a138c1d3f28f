#pragma once
// Stopping the program on a broken invariant (a poisoned lock, a failed start-up step): the
// message goes to standard error as one line, is shown to the user where the platform installed
// a way to (a GUI program may have no standard error), and the process ends with exit code 101.
// Tests replace the handler to observe the stop; a replacement must not return (it throws or
// ends the process). Should it return all the same, the process ends as by default.

#include <functional>
#include <string>
#include <string_view>

namespace quillarby::desktop {

/// Exit code of a fatal error.
inline constexpr int kFatalExitCode = 101;

using StopHandler = std::function<void(std::string_view message)>;

/// Stops the program with `message`.
[[noreturn]] void stop_program(std::string_view message);

/// Replaces the stop handler; an empty handler restores the default. Returns the previous one.
StopHandler set_stop_handler(StopHandler handler);

/// Shows a fatal message to the user and returns once it was seen (a message box). It may be
/// called on any thread, once.
using FatalNotice = std::function<void(std::string_view message)>;

/// Installs how the default stop also shows its message to the user (after writing it to
/// standard error); empty: standard error only. Returns the previous one.
FatalNotice set_fatal_notice(FatalNotice notice);

/// Writes one diagnostic line (the text and a line feed) to standard error. Dropped silently
/// when the process has no standard error stream.
void print_diagnostic_line(std::string_view text);

} // namespace quillarby::desktop
