/*
 * Builds numbered file names by splitting at the last dot, so "a.tar.gz" with 2 becomes "a.tar
 * (2).gz".
 */
#include "file_copy/copy_target_names.h"

namespace quillarby::desktop {

SplitFileName split_file_name(std::string_view name) {
    const auto dot = name.rfind('.');
    // Without the test for position 0, ".hidden" would have an empty stem and be numbered "
    // (2).hidden".
    if (dot == std::string_view::npos || dot == 0) {
        return {std::string(name), std::nullopt};
    }
    return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

std::string numbered_file_name(std::string_view name, std::uint64_t n) {
    if (n <= 1) {
        return std::string(name);
    }
    const auto split = split_file_name(name);
    std::string numbered = split.stem + " (" + std::to_string(n) + ")";
    if (split.extension) {
        numbered += "." + *split.extension;
    }
    return numbered;
}

} // namespace quillarby::desktop
