#pragma once
// Starts a program from an open descriptor of its file, detached from this process (its own
// session; nothing waits for it), and reports whether it started.

#include "result.h"

#include <string>

namespace quillarby::desktop::linux_host {

/// Runs the file open at `descriptor` (a `#!` script too, whose interpreter reads it through
/// that descriptor) with `name` as its program name and this process's environment. Success
/// once it runs; the system's error when it could not be started.
Result<> start_detached(int descriptor, const std::string& name);

} // namespace quillarby::desktop::linux_host
