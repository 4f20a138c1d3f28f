/*
 * Compares a remote version with the running one, most significant part first, once beta_number
 * has accepted the remote pre-release text. The beta number's size matters only when major, minor
 * and patch are all equal.
 */
#include "update_policy.h"

#include <optional>
#include <string_view>

namespace quillarby::desktop {
namespace {

// The N of a "beta.N" pre-release (an optional "+" before the digits), if it fits 32 bits.
std::optional<std::uint32_t> beta_number(std::string_view pre_release) {
    constexpr std::string_view prefix = "beta.";
    if (!pre_release.starts_with(prefix)) {
        return std::nullopt;
    }
    auto rest = pre_release.substr(prefix.size());
    if (rest.starts_with('+')) {
        rest.remove_prefix(1);
    }
    if (rest.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so the value is at most UINT32_MAX before the next
        // multiplication and the 64-bit sum cannot overflow, however many digits follow.
        if (value > UINT32_MAX) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

bool accept_beta_update(SemVer current, SemVer remote) {
    const auto beta = beta_number(remote.pre_release);
    if (!beta || !remote.build.empty()) {
        return false;
    }
    if (remote.major != current.major) {
        return remote.major > current.major;
    }
    if (remote.minor != current.minor) {
        return remote.minor > current.minor;
    }
    // With 0.1.7 running, 0.1.7-beta.3 is accepted and 0.1.7-beta.2 is not, while 0.1.8-beta.1
    // passes on its patch alone.
    return remote.patch > current.patch ||
           (remote.patch == current.patch && *beta > kBetaThreshold);
}

} // namespace quillarby::desktop
