/*
 * Checks and splits version text by cutting it from the right: the build part goes first, then the
 * pre-release, and what remains must be three dotted numbers. Each step shortens the view that the
 * next one searches, so their order matters. A part that breaks a rule ends the parse with
 * nothing, so callers don't see a half-filled version.
 */
#include "semver.h"

#include <limits>

namespace quillarby::desktop {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text) {
    for (char c : text) {
        if (!is_digit(c)) {
            return false;
        }
    }
    // Empty text has no digits, which also makes parse_number refuse an empty component such as
    // the middle of "1..3".
    return !text.empty();
}

std::optional<std::uint64_t> parse_number(std::string_view text) {
    if (!all_digits(text) || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently:
        // 18446744073709551615 passes, while a last digit of 6 is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

// Dot-separated, non-empty identifiers; numeric ones without leading zeros when `numeric_rule`.
bool valid_identifiers(std::string_view text, bool numeric_rule) {
    if (text.empty()) {
        return false;
    }
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        const auto part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty()) {
            return false;
        }
        for (char c : part) {
            if (!is_identifier_char(c)) {
                return false;
            }
        }
        // "rc.01" fails here, but "rc.0" and "rc.0a" pass; build metadata may keep its leading
        // zeros.
        if (numeric_rule && all_digits(part) && part.size() > 1 && part.front() == '0') {
            return false;
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        start = dot + 1;
    }
}

} // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
    SemVer version;
    // Cut before looking for "-", because build metadata may contain one: "1.0.0+a-b" has no
    // pre-release.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        version.build = std::string(text.substr(plus + 1));
        if (!valid_identifiers(version.build, false)) {
            return std::nullopt;
        }
        text = text.substr(0, plus);
    }
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(text.substr(dash + 1));
        if (!valid_identifiers(version.pre_release, true)) {
            return std::nullopt;
        }
        text = text.substr(0, dash);
    }
    std::uint64_t* const parts[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t index = 0; index < 3; ++index) {
        const auto dot = text.find('.');
        if ((index < 2) == (dot == std::string_view::npos)) {
            return std::nullopt;
        }
        const auto number = parse_number(text.substr(0, dot));
        if (!number) {
            return std::nullopt;
        }
        *parts[index] = *number;
        text = index < 2 ? text.substr(dot + 1) : std::string_view();
    }
    return version;
}

} // namespace quillarby::desktop
