#pragma once
// The main window's stored geometry (`main-window-state.json`): the record, its exact written
// form, its strict reader, and the rules that decide whether and how it is applied.

#include "host_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop {

inline constexpr std::string_view kWindowStateFileName = "main-window-state.json";

struct MainWindowState {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool maximized = false;
    bool operator==(const MainWindowState&) const = default;
};

/// Smallest inner size that is saved; a smaller window leaves the file as it is.
inline constexpr PhysicalSize kMinimumSavedSize{640, 360};
/// How far (exclusive) the saved window must reach into a monitor from each side.
inline constexpr std::int32_t kMonitorMargin = 80;
/// Bounds of the restored inner size.
inline constexpr PhysicalSize kMinimumRestoredSize{1120, 640};
inline constexpr PhysicalSize kMaximumRestoredSize{3840, 2160};

/// The file's exact text: one line per field in field order, two-space indent, line feeds,
/// no line feed after the closing brace.
std::string format_window_state(const MainWindowState& state);

/// Reads the file's text: one object with each field exactly once (other members skipped, any
/// order) or an array of exactly the five values in field order; integers without fraction or
/// exponent within their field's range; no byte-order mark; only white space around the value.
/// Nothing when the text is unusable.
std::optional<MainWindowState> parse_window_state(std::string_view text);

/// Whether a window inner size is large enough to be saved.
bool is_saveable_size(PhysicalSize size);

/// Whether the saved geometry (with its unclamped size) reaches more than the margin into the
/// monitor from all four sides; sums wrap as 32-bit two's-complement values.
bool lies_on_monitor(const MainWindowState& state, const MonitorBounds& monitor);

/// The saved size clamped to the restored bounds.
PhysicalSize restored_inner_size(const MainWindowState& state);

} // namespace quillarby::desktop
