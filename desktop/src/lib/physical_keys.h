#pragma once
// Where the layout-dependent keys of an accelerator are on the keyboard. Pages record a key by its
// position, named after the key a US keyboard has there ("KeyA" is the key right of Caps Lock,
// whatever a French or German layout prints on it), so the system-wide hot key is registered for
// that position. Letters, digits and punctuation depend on the layout; the other keys (function,
// arrow, editing, numpad keys) are the same in every layout and are not listed here.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillarby::desktop {

struct PhysicalKey {
    /// The X keyboard extension's name of the position ("AC01").
    std::string_view xkb_name;
    /// The PC keyboard's scan code of the position (set 1, make code).
    std::uint16_t scan_code;
};

/// The position of a layout-dependent key token ("KeyA".."KeyZ", "Digit0".."Digit9", "Minus",
/// "Equal", "BracketLeft", "BracketRight", "Backslash", "Semicolon", "Quote", "Backquote",
/// "Comma", "Period", "Slash"); nothing for any other token.
std::optional<PhysicalKey> layout_key_position(std::string_view token);

} // namespace quillarby::desktop
