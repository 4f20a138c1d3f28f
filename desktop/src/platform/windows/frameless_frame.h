#pragma once
// The resize border of a frameless, resizable window: a band along the window's edges (wider at
// the corners) where the pointer resizes the window, which the web view leaves free. While the
// window is maximized there is no band.

#include "host_types.h"

#include <optional>

namespace quillarby::desktop::windows_host {

/// Width of an edge's band and size of a corner, in logical pixels.
inline constexpr int kResizeBandWidth = 5;
inline constexpr int kResizeCornerSize = 12;

/// A rectangle of a window's client area: left and top inclusive, right and bottom exclusive.
struct ClientRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const ClientRect&) const = default;
};

/// The edge or corner whose band holds the point (`x`, `y`) of a client area of `width` ×
/// `height` physical pixels at `scale`; nothing inside the band (or outside the window).
std::optional<ResizeEdge> resize_edge_at(int x, int y, int width, int height, double scale);

/// Where the web view goes in a client area of `width` × `height`: all of it, or all but the
/// resize band when `with_band` (never less than an empty rectangle).
ClientRect web_view_bounds(int width, int height, double scale, bool with_band);

} // namespace quillarby::desktop::windows_host
