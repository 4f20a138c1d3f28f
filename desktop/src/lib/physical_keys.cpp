/*
 * Finds a key's position by scanning a fixed table for its token. The table is constant and its
 * texts are literals, so the names in a returned key stay valid for the whole run.
 */
#include "physical_keys.h"

#include <array>

namespace quillarby::desktop {
namespace {

// One table row. The codes are listed rather than computed because they do not run evenly:
// BracketRight is 0x1B but KeyA is 0x1E, and Backslash, 0x2B, comes between Quote, 0x28, and KeyZ,
// 0x2C.
struct Position {
    std::string_view token;
    // In names such as "AD01" the second letter gives the row, from E for the digits down to B for
    // the bottom letters, and the number counts keys from the left.
    PhysicalKey key;
};

// Row by row, as on a US keyboard.
constexpr std::array kPositions = {
    Position{"Backquote", {"TLDE", 0x29}},    Position{"Digit1", {"AE01", 0x02}},
    Position{"Digit2", {"AE02", 0x03}},       Position{"Digit3", {"AE03", 0x04}},
    Position{"Digit4", {"AE04", 0x05}},       Position{"Digit5", {"AE05", 0x06}},
    Position{"Digit6", {"AE06", 0x07}},       Position{"Digit7", {"AE07", 0x08}},
    Position{"Digit8", {"AE08", 0x09}},       Position{"Digit9", {"AE09", 0x0A}},
    Position{"Digit0", {"AE10", 0x0B}},       Position{"Minus", {"AE11", 0x0C}},
    Position{"Equal", {"AE12", 0x0D}},        Position{"KeyQ", {"AD01", 0x10}},
    Position{"KeyW", {"AD02", 0x11}},         Position{"KeyE", {"AD03", 0x12}},
    Position{"KeyR", {"AD04", 0x13}},         Position{"KeyT", {"AD05", 0x14}},
    Position{"KeyY", {"AD06", 0x15}},         Position{"KeyU", {"AD07", 0x16}},
    Position{"KeyI", {"AD08", 0x17}},         Position{"KeyO", {"AD09", 0x18}},
    Position{"KeyP", {"AD10", 0x19}},         Position{"BracketLeft", {"AD11", 0x1A}},
    Position{"BracketRight", {"AD12", 0x1B}}, Position{"KeyA", {"AC01", 0x1E}},
    Position{"KeyS", {"AC02", 0x1F}},         Position{"KeyD", {"AC03", 0x20}},
    Position{"KeyF", {"AC04", 0x21}},         Position{"KeyG", {"AC05", 0x22}},
    Position{"KeyH", {"AC06", 0x23}},         Position{"KeyJ", {"AC07", 0x24}},
    Position{"KeyK", {"AC08", 0x25}},         Position{"KeyL", {"AC09", 0x26}},
    Position{"Semicolon", {"AC10", 0x27}},    Position{"Quote", {"AC11", 0x28}},
    Position{"Backslash", {"BKSL", 0x2B}},    Position{"KeyZ", {"AB01", 0x2C}},
    Position{"KeyX", {"AB02", 0x2D}},         Position{"KeyC", {"AB03", 0x2E}},
    Position{"KeyV", {"AB04", 0x2F}},         Position{"KeyB", {"AB05", 0x30}},
    Position{"KeyN", {"AB06", 0x31}},         Position{"KeyM", {"AB07", 0x32}},
    Position{"Comma", {"AB08", 0x33}},        Position{"Period", {"AB09", 0x34}},
    Position{"Slash", {"AB10", 0x35}},
};

} // namespace

std::optional<PhysicalKey> layout_key_position(std::string_view token) {
    for (const Position& position : kPositions) {
        // The match is exact and case-sensitive: "KeyQ" gives "AD01" and 0x10, while "keyq" gives
        // nothing.
        if (position.token == token) {
            return position.key;
        }
    }
    return std::nullopt;
}

} // namespace quillarby::desktop
