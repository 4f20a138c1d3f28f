/*
 * Cuts white space from both ends of a UTF-8 view by decoding one character at a time. The front
 * loop decodes from the first byte, while the back loop has to step back over continuation bytes
 * to find where the last character starts. Both ask the same range table, and the result is a view
 * into the caller's buffer, so that buffer must outlive it.
 */
#include "white_space_trim.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace quillarby::desktop::feedback {
namespace {

struct CodePointRange {
    char32_t first;
    char32_t last;
};

// Every code point with the White_Space property.
constexpr std::array<CodePointRange, 10> kWhiteSpace{{
    {0x0009, 0x000D},
    {0x0020, 0x0020},
    {0x0085, 0x0085},
    {0x00A0, 0x00A0},
    {0x1680, 0x1680},
    {0x2000, 0x200A},
    {0x2028, 0x2029},
    {0x202F, 0x202F},
    {0x205F, 0x205F},
    {0x3000, 0x3000},
}};

struct Decoded {
    char32_t code_point;
    std::size_t length;
};

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The code point that starts `text`, when it is well-formed UTF-8.
std::optional<Decoded> decode_first(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        return Decoded{lead, 1};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) {
        return std::nullopt;
    }
    for (std::size_t index = 1; index < length; ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if (!is_continuation(byte)) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E3 80 80 starts with 3, becomes 0xC0 and then
        // 0x3000, the ideographic space.
        value = (value << 6) | (byte & 0x3F);
    }
    // Indexed by length, the table gives the smallest value that needs that many bytes. C0 A0
    // yields 0x20 with length 2, which is below 0x80, so this overlong space is refused.
    constexpr std::array<char32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return Decoded{value, length};
}

// The length of the white-space character that ends `text`, or 0.
std::size_t trailing_white_space_length(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0 && text.size() - start < 4) {
        --start;
        if (!is_continuation(static_cast<unsigned char>(text[start]))) {
            break;
        }
    }
    const auto decoded = decode_first(text.substr(start));
    // The decoded character must reach the exact end of the text. For 20 80 the step back stops at
    // 20, whose length of 1 leaves the stray 80 uncovered, so nothing is trimmed.
    if (decoded && start + decoded->length == text.size() &&
        is_unicode_white_space(decoded->code_point)) {
        return decoded->length;
    }
    return 0;
}

} // namespace

bool is_unicode_white_space(char32_t code_point) {
    return std::any_of(kWhiteSpace.begin(), kWhiteSpace.end(), [&](const CodePointRange& range) {
        return code_point >= range.first && code_point <= range.last;
    });
}

std::string_view trim_unicode_white_space(std::string_view text) {
    while (const auto decoded = decode_first(text)) {
        if (!is_unicode_white_space(decoded->code_point)) {
            break;
        }
        text.remove_prefix(decoded->length);
    }
    while (const auto length = trailing_white_space_length(text)) {
        text.remove_suffix(length);
    }
    return text;
}

} // namespace quillarby::desktop::feedback
