#pragma once
// The accelerator key tokens that have a Windows virtual-key code. A key that layouts move
// (letters, digits, punctuation) names a position on the keyboard, as the pages record it: its
// code is the one the keyboard layout gives the key at that position.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace quillarby::desktop::windows_host {

/// The virtual-key code a keyboard layout gives the key of a scan code; 0 for none.
using ScanCodeLayout = std::function<std::uint32_t(std::uint32_t scan_code)>;

/// The layout in force for the calling thread.
std::uint32_t current_layout_virtual_key(std::uint32_t scan_code);

/// The virtual-key code of a key token: for "KeyA".."KeyZ", "Digit0".."Digit9" and the
/// punctuation keys, the code `layout` gives the key at that position (a US keyboard's code when
/// it gives none); "Numpad0".."Numpad9", "F1".."F24" and the other named keys ("Space",
/// "ArrowLeft", …) by their fixed codes; nothing for any other token.
std::optional<std::uint32_t>
virtual_key_of(std::string_view token, const ScanCodeLayout& layout = current_layout_virtual_key);

} // namespace quillarby::desktop::windows_host
