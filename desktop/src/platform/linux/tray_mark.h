#pragma once
// The product's mark as the tray icon draws it: the installer skin's outline filled even-odd in
// the brand orange, its 490-unit design box scaled to the icon's side.

#include <cstdint>
#include <gdk-pixbuf/gdk-pixbuf.h>

namespace quillarby::desktop::linux_host {

/// The brand orange of the mark, 0xFF6A24.
inline constexpr std::uint32_t kMarkColour = 0xFF6A24;

/// A new `side` × `side` RGBA picture of the mark on a transparent ground; null when `side` is
/// not positive or the picture cannot be made. The caller owns the reference.
GdkPixbuf* render_tray_mark(int side);

} // namespace quillarby::desktop::linux_host
