/*
 * Turns accelerator key tokens into Windows virtual-key codes. `virtual_key_of` first asks the
 * keyboard layout about tokens that name a position, then falls back to fixed codes, which are
 * computed for letters, digits, numpad digits and function keys and looked up in a table for the
 * rest.
 */
#include "virtual_key_table.h"

#include "physical_keys.h"

#include <array>
#include <windows.h>

namespace quillarby::desktop::windows_host {
namespace {

struct NamedKey {
    std::string_view token;
    std::uint32_t virtual_key;
};

// Matched exactly, including case. The `VK_OEM_*` entries are the codes these keys have on a US
// keyboard, used when the layout gives none.
constexpr std::array named_keys = {
    NamedKey{"Space", VK_SPACE},
    NamedKey{"Enter", VK_RETURN},
    NamedKey{"Tab", VK_TAB},
    NamedKey{"Escape", VK_ESCAPE},
    NamedKey{"Backspace", VK_BACK},
    NamedKey{"Delete", VK_DELETE},
    NamedKey{"Insert", VK_INSERT},
    NamedKey{"Home", VK_HOME},
    NamedKey{"End", VK_END},
    NamedKey{"PageUp", VK_PRIOR},
    NamedKey{"PageDown", VK_NEXT},
    NamedKey{"ArrowUp", VK_UP},
    NamedKey{"ArrowDown", VK_DOWN},
    NamedKey{"ArrowLeft", VK_LEFT},
    NamedKey{"ArrowRight", VK_RIGHT},
    NamedKey{"Minus", VK_OEM_MINUS},
    NamedKey{"Equal", VK_OEM_PLUS},
    NamedKey{"BracketLeft", VK_OEM_4},
    NamedKey{"BracketRight", VK_OEM_6},
    NamedKey{"Backslash", VK_OEM_5},
    NamedKey{"Semicolon", VK_OEM_1},
    NamedKey{"Quote", VK_OEM_7},
    NamedKey{"Backquote", VK_OEM_3},
    NamedKey{"Comma", VK_OEM_COMMA},
    NamedKey{"Period", VK_OEM_PERIOD},
    NamedKey{"Slash", VK_OEM_2},
    NamedKey{"PrintScreen", VK_SNAPSHOT},
    NamedKey{"Pause", VK_PAUSE},
};

// A US keyboard's code of a token; for a key that layouts move, of its position there.
std::optional<std::uint32_t> fixed_virtual_key_of(std::string_view token) {
    if (token.size() == 4 && token.starts_with("Key") && token[3] >= 'A' && token[3] <= 'Z') {
        return static_cast<std::uint32_t>(token[3]); // 'A'..'Z' are their own codes
    }
    if (token.size() == 6 && token.starts_with("Digit") && token[5] >= '0' && token[5] <= '9') {
        return static_cast<std::uint32_t>(token[5]); // '0'..'9' likewise
    }
    if (token.size() == 7 && token.starts_with("Numpad") && token[6] >= '0' && token[6] <= '9') {
        return VK_NUMPAD0 + static_cast<std::uint32_t>(token[6] - '0');
    }
    // At most two digits, so `number` cannot overflow. "F12" gives `VK_F1` + 11; "F25" gives
    // nothing. Two- or three-character tokens that start with "F" and a character other than "0"
    // never reach the table, so a name of that shape added there would not be found.
    if (token.size() >= 2 && token.size() <= 3 && token[0] == 'F' && token[1] != '0') {
        std::uint32_t number = 0;
        for (const char digit : token.substr(1)) {
            if (digit < '0' || digit > '9') {
                return std::nullopt;
            }
            number = number * 10 + static_cast<std::uint32_t>(digit - '0');
        }
        if (number >= 1 && number <= 24) {
            return VK_F1 + (number - 1);
        }
        return std::nullopt;
    }
    for (const NamedKey& named : named_keys) {
        if (named.token == token) {
            return named.virtual_key;
        }
    }
    return std::nullopt;
}

} // namespace

// Thread id 0 means the calling thread. On a French AZERTY layout, scan code 0x1E gives the code
// of "Q", where a US layout gives "A".
std::uint32_t current_layout_virtual_key(std::uint32_t scan_code) {
    return MapVirtualKeyExW(scan_code, MAPVK_VSC_TO_VK, GetKeyboardLayout(0));
}

std::optional<std::uint32_t> virtual_key_of(std::string_view token, const ScanCodeLayout& layout) {
    if (const auto position = layout_key_position(token)) {
        // 0 means that the layout has no key there, so the search goes on with the US code.
        // `layout` must be callable, since an empty `std::function` would throw.
        if (const std::uint32_t code = layout(position->scan_code); code != 0) {
            return code;
        }
    }
    return fixed_virtual_key_of(token);
}

} // namespace quillarby::desktop::windows_host
