#pragma once
// The parts of a hot-key accelerator ("CommandOrControl+Shift+KeyR"): its modifiers and its one
// key token. Which key tokens exist is the platform backend's table.

#include "result.h"

#include <string>
#include <string_view>

namespace quillarby::desktop {

struct AcceleratorChord {
    bool control = false; // "CommandOrControl" and "Control" (also "Ctrl"), any letter case
    bool alt = false;
    bool shift = false;
    bool super = false;
    std::string key; // the key token as written ("KeyR", "F5", "ArrowLeft")
};

/// Splits an accelerator at "+": every piece but one must be a modifier; the remaining piece is
/// the key. Fails with the reason for an empty piece, no key, two keys or a mouse-wheel chord.
Result<AcceleratorChord> parse_accelerator(std::string_view accelerator);

} // namespace quillarby::desktop
