#pragma once
// Resizing a window without decorations with the mouse: invisible handles along the window's
// border (edges a few pixels wide, larger corners), each showing its resize cursor and starting
// the window manager's resize when pressed. The window manager keeps the window's size hints
// (its minimum and maximum size) while it resizes. The handles step aside while the window is
// maximized or full-screen.

#include <gtk/gtk.h>

namespace quillarby::desktop::linux_host {

/// Width of an edge handle, in logical pixels.
inline constexpr int kResizeEdgeWidth = 5;
/// Width and height of a corner handle, in logical pixels.
inline constexpr int kResizeCornerSize = 12;

/// Puts `content` (not yet in a container) into `window` with resize handles over its border.
void add_with_resize_edges(GtkWindow* window, GtkWidget* content);

} // namespace quillarby::desktop::linux_host
