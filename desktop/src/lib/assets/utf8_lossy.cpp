/*
 * Copies text through while checking it as UTF-8. ASCII bytes take a short path; for others the
 * lead byte sets the sequence length and the range of the second byte, and the following bytes are
 * checked against that before the sequence is copied or replaced.
 */
#include "utf8_lossy.h"

namespace quillarby::desktop {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

struct LeadByte {
    std::size_t length = 0;          ///< 0: not a lead byte
    unsigned char second_low = 0x80; ///< allowed range of the second byte
    unsigned char second_high = 0xBF;
};

// The narrowed second-byte ranges after E0 and F0 exclude overlong forms. C0, C1, F5 and above,
// and stray continuation bytes get length 0. ED must be tested before the E1 to EF range that
// contains it.
LeadByte classify(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        return {2};
    }
    if (byte == 0xE0) {
        return {3, 0xA0, 0xBF};
    }
    if (byte == 0xED) {
        return {3, 0x80, 0x9F}; // no surrogates
    }
    if (byte >= 0xE1 && byte <= 0xEF) {
        return {3};
    }
    if (byte == 0xF0) {
        return {4, 0x90, 0xBF};
    }
    if (byte >= 0xF1 && byte <= 0xF3) {
        return {4};
    }
    if (byte == 0xF4) {
        return {4, 0x80, 0x8F}; // nothing above U+10FFFF
    }
    return {};
}

} // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            text.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        const LeadByte kind = classify(lead);
        if (kind.length == 0) {
            text.append(replacement_character);
            ++i;
            continue;
        }
        std::size_t next = i + 1;
        bool valid = true;
        for (std::size_t k = 1; k < kind.length; ++k, ++next) {
            if (next >= bytes.size()) {
                valid = false;
                break;
            }
            const auto byte = static_cast<unsigned char>(bytes[next]);
            const unsigned char low = k == 1 ? kind.second_low : 0x80;
            const unsigned char high = k == 1 ? kind.second_high : 0xBF;
            if (byte < low || byte > high) {
                valid = false;
                break;
            }
        }
        if (valid) {
            text.append(bytes.substr(i, kind.length));
        } else {
            text.append(replacement_character);
        }
        // `next` stands on the first byte that did not fit, which is then read as a new start: E2
        // 82 41 gives one replacement character and then "A".
        i = next;
    }
    return text;
}

} // namespace quillarby::desktop
