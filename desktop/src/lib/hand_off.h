#pragma once
// What a second launch hands to the running instance, and its one-line form on the channel
// between them.

#include "result.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop {

struct HandOff {
    std::vector<std::string> args;
    std::string working_directory;
    bool operator==(const HandOff&) const = default;
};

/// The hand-off as one line of ASCII-only JSON (`{"args": [...], "cwd": "..."}`) with its
/// line feed.
std::string hand_off_line(const HandOff& hand_off);

/// Decodes a line of `hand_off_line` (without its line feed); the reason otherwise. The line
/// comes from outside the process: it is read with the program's nesting limit.
Result<HandOff> parse_hand_off(std::string_view line);

} // namespace quillarby::desktop
