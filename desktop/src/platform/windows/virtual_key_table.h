#pragma once
// The accelerator key tokens that have a Windows virtual-key code.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillarby::desktop::windows_host {

/// The virtual-key code of a key token: "KeyA".."KeyZ", "Digit0".."Digit9",
/// "Numpad0".."Numpad9", "F1".."F24" and the named keys ("Space", "ArrowLeft", "Minus", …);
/// nothing for any other token.
std::optional<std::uint32_t> virtual_key_of(std::string_view token);

} // namespace quillarby::desktop::windows_host
