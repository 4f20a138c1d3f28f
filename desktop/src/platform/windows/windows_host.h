#pragma once
// quillarby_desktop on Windows: the program's start-up (program_start.h) with the web-view
// runtime as the platform's prerequisite; then OLE and the message loop on the UI thread, the
// one web-view environment made first, and the windows' events routed to the program's assembly
// (desktop_host.h).

#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop::windows_host {

/// Runs the program on the calling (UI) thread and answers its exit code; a fatal start-up error
/// ends the process with code 101 instead. `sidecar_digest` is the digest built into the program;
/// `test_build` lets QUILLARBY_FEEDBACK_ENDPOINT replace the built-in feedback address.
int run(std::vector<std::string> command_line, std::string_view sidecar_digest,
        bool test_build = false);

} // namespace quillarby::desktop::windows_host
