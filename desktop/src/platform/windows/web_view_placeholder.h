#pragma once
// Stands in for the web-view windows until the Windows web view is added: start-up ends at the
// first window with the fatal error that a window which cannot be made causes.

#include <string_view>

namespace quillarby::desktop::windows_host {

inline constexpr std::string_view kWebViewMissing =
    "Failed to setup app: the web view is not part of this Windows build yet";

/// Ends the program with `kWebViewMissing` (exit code 101).
[[noreturn]] void fail_without_web_view();

} // namespace quillarby::desktop::windows_host
