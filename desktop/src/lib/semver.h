#pragma once
// Semantic versions (major.minor.patch, an optional pre-release after "-", optional build
// metadata after "+"), as the updater hands them over.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;
    std::string build;
    bool operator==(const SemVer&) const = default;
};

/// Parses a semantic version strictly (no leading "v", no leading zeros in numbers, identifiers
/// of ASCII letters, digits and "-"); nothing when the text is not one.
std::optional<SemVer> parse_semver(std::string_view text);

} // namespace quillarby::desktop
