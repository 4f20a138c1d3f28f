#pragma once
// The names a copy of a file may take in a folder: its own name first, then "stem (n).ext" for
// n = 2, 3, … ("rain.wav", "rain (2).wav"; "notes", "notes (2)"; ".hidden", ".hidden (2)").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop {

/// A file name split for numbering. The extension is the text after the last "."; a name without
/// "." or whose only "." is its first character has none; a name ending in "." has an empty one.
struct SplitFileName {
    std::string stem;
    std::optional<std::string> extension;
};

SplitFileName split_file_name(std::string_view name);

/// The `n`-th candidate name (n ≥ 1): the name itself for 1, else the stem, " (n)" and, when the
/// name has an extension (even an empty one), "." and the extension.
std::string numbered_file_name(std::string_view name, std::uint64_t n);

} // namespace quillarby::desktop
