#pragma once
// Choosing the installed web-view runtime on Windows from what its update client's keys report
// (machine-wide and per-user), and the text of the fatal error when none is installed.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop {

using RuntimeVersion = std::array<std::uint32_t, 4>;

/// The version a client key reports, when it names an installed runtime: four dot-separated
/// decimal numbers, not all zero (the client writes "0.0.0.0" once the runtime is removed).
std::optional<RuntimeVersion> parse_runtime_version(std::string_view text);

/// The newest installed version among the reported texts (unreadable ones are skipped), as
/// reported; nothing when none names an installed runtime.
std::optional<std::string> newest_runtime_version(const std::vector<std::string>& reported);

/// The fatal start-up error when no runtime is installed.
inline constexpr std::string_view kMissingWebViewRuntimeMessage =
    "The Microsoft Edge WebView2 runtime is not installed; install it and start Quillarby again.";

} // namespace quillarby::desktop
