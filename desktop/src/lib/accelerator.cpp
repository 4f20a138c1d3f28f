/*
 * Breaks a shortcut text into pieces at the plus signs and sorts them into modifier flags and a
 * single key. Modifiers are compared in lower case, but the key keeps its spelling because it is
 * stored from the original piece. A repeated modifier just sets its flag again, and "KeyR+Ctrl"
 * parses like "Ctrl+KeyR".
 */
#include "accelerator.h"

#include <algorithm>
#include <cctype>

namespace quillarby::desktop {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for negative values other than EOF, so the characters pass through
    // as unsigned char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Sets the modifier named by `piece`; false when it names none.
bool apply_modifier(AcceleratorChord& chord, std::string_view piece) {
    const auto name = lower(piece);
    if (name == "commandorcontrol" || name == "control" || name == "ctrl") {
        chord.control = true;
    } else if (name == "alt") {
        chord.alt = true;
    } else if (name == "shift") {
        chord.shift = true;
    } else if (name == "super") {
        chord.super = true;
    } else {
        return false;
    }
    return true;
}

} // namespace

Result<AcceleratorChord> parse_accelerator(std::string_view accelerator) {
    AcceleratorChord chord;
    std::string_view rest = accelerator;
    while (true) {
        const auto plus = rest.find('+');
        const auto piece = rest.substr(0, plus);
        // A leading, doubled or trailing plus ends here: after "Ctrl+" the rest is empty and so is
        // its piece.
        if (piece.empty()) {
            return failure("the shortcut \"" + std::string(accelerator) + "\" has an empty part");
        }
        if (!apply_modifier(chord, piece)) {
            // Tested before the second-key check, so "KeyA+WheelUp" reports the wheel and not two
            // keys.
            if (lower(piece).starts_with("wheel")) {
                return failure("mouse-wheel chords cannot be system-wide shortcuts");
            }
            if (!chord.key.empty()) {
                return failure("the shortcut \"" + std::string(accelerator) +
                               "\" names more than one key");
            }
            chord.key = std::string(piece);
        }
        if (plus == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(plus + 1);
    }
    if (chord.key.empty()) {
        return failure("the shortcut \"" + std::string(accelerator) + "\" has no key");
    }
    return chord;
}

} // namespace quillarby::desktop
