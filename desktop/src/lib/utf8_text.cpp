/*
 * Walks text without relying on it being valid UTF-8. sequence_at takes one step, using the rules
 * classify_lead gives for the first byte; lossy decoding, trimming and splitting at white space
 * advance by the length it returns, so they agree on where an ill-formed part ends. Line splitting
 * and excerpts look at single bytes instead, and UTF-16 is encoded through append_utf8. Returned
 * string views point into the caller's text, which must outlive them.
 */
#include "utf8_text.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace quillarby::desktop {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

struct CodePointRange {
    char32_t first;
    char32_t last;
};

// Every code point with the White_Space property.
constexpr std::array<CodePointRange, 10> white_space_ranges{{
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

struct LeadByte {
    std::size_t length = 0;          ///< 0: not a lead byte
    unsigned char second_low = 0x80; ///< allowed range of the second byte
    unsigned char second_high = 0xBF;
    unsigned char payload_mask = 0; ///< the lead byte's bits of the code point
};

LeadByte classify_lead(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        return {2, 0x80, 0xBF, 0x1F};
    }
    if (byte == 0xE0) {
        return {3, 0xA0, 0xBF, 0x0F}; // no overlong forms
    }
    // Must be tested before the range 0xE1 to 0xEF, which contains this byte and would let
    // surrogates through.
    if (byte == 0xED) {
        return {3, 0x80, 0x9F, 0x0F}; // no surrogates
    }
    if (byte >= 0xE1 && byte <= 0xEF) {
        return {3, 0x80, 0xBF, 0x0F};
    }
    if (byte == 0xF0) {
        return {4, 0x90, 0xBF, 0x07}; // no overlong forms
    }
    if (byte >= 0xF1 && byte <= 0xF3) {
        return {4, 0x80, 0xBF, 0x07};
    }
    if (byte == 0xF4) {
        return {4, 0x80, 0x8F, 0x07}; // nothing above U+10FFFF
    }
    // What is left cannot start a sequence: 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1
    // could only begin overlong forms, and 0xF5 upwards would lie above U+10FFFF.
    return {};
}

/// One step through UTF-8 bytes: a well-formed sequence, or a maximal ill-formed part.
struct Sequence {
    std::size_t length = 1; ///< at least one byte
    bool well_formed = false;
    char32_t code_point = 0; ///< when well-formed
};

// pos must be less than bytes.size(). The length is at least 1 on every path, so loops that
// advance by it come to an end. For E2 82 AC the lead byte gives 2, the next byte makes (2 << 6) |
// 0x02 = 0x82, and the last makes (0x82 << 6) | 0x2C = 0x20AC.
Sequence sequence_at(std::string_view bytes, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80) {
        return {1, true, lead};
    }
    const LeadByte kind = classify_lead(lead);
    if (kind.length == 0) {
        return {};
    }
    char32_t value = lead & kind.payload_mask;
    std::size_t length = 1;
    for (; length < kind.length; ++length) {
        if (pos + length >= bytes.size()) {
            // The text ends inside the sequence: E2 82 at the very end is one ill-formed part of
            // length 2.
            return {length};
        }
        const auto byte = static_cast<unsigned char>(bytes[pos + length]);
        // Only the second byte can have a narrower range; later ones may be any continuation byte.
        const unsigned char low = length == 1 ? kind.second_low : 0x80;
        const unsigned char high = length == 1 ? kind.second_high : 0xBF;
        if (byte < low || byte > high) {
            // The byte that does not fit is left out, as it may start a sequence of its own: E2 41
            // gives length 1, and the 41 is read next as "A".
            return {length};
        }
        value = (value << 6) | (byte & 0x3F);
    }
    return {length, true, value};
}

bool is_white_space_at(const Sequence& sequence) {
    return sequence.well_formed && is_unicode_white_space(sequence.code_point);
}

// Checks nothing: c must be at most 0x10FFFF and no surrogate, or the output is not valid UTF-8.
// utf16_to_utf8_lossy replaces unpaired surrogates before calling it.
void append_utf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (c >> 6)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (c >> 12)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (c >> 18)));
        text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string text;
    // Only an estimate: a single bad byte becomes three bytes, so the text can outgrow it.
    text.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Sequence sequence = sequence_at(bytes, pos);
        if (sequence.well_formed) {
            text.append(bytes.substr(pos, sequence.length));
        } else {
            text.append(replacement_character);
        }
        pos += sequence.length;
    }
    return text;
}

std::string utf16_to_utf8_lossy(std::u16string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        // The bounds test must precede the read of text[i + 1]. D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            append_utf8(utf8, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                  (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            // Skips the low half, which would otherwise be read again as an unpaired surrogate.
            ++i;
        } else if (high || low) {
            append_utf8(utf8, 0xFFFD);
        } else {
            append_utf8(utf8, unit);
        }
    }
    return utf8;
}

bool is_unicode_white_space(char32_t code_point) {
    return std::any_of(white_space_ranges.begin(), white_space_ranges.end(),
                       [&](const CodePointRange& range) {
                           return code_point >= range.first && code_point <= range.last;
                       });
}

// One forward pass finds both ends: begin is set once, and end moves past each sequence that is
// not white space. For " a b " begin is 1 and end is 4, so the inner space stays. Text of white
// space alone gives an empty view.
std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = 0; // the end of the last sequence that is not white space
    bool seen_content = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const Sequence sequence = sequence_at(text, pos);
        if (!is_white_space_at(sequence)) {
            if (!seen_content) {
                begin = pos;
                seen_content = true;
            }
            end = pos + sequence.length;
        }
        pos += sequence.length;
    }
    return seen_content ? text.substr(begin, end - begin) : std::string_view{};
}

std::vector<std::string_view> split_white_space(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t field_begin = 0;
    bool in_field = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const Sequence sequence = sequence_at(text, pos);
        const bool white = is_white_space_at(sequence);
        if (white && in_field) {
            fields.push_back(text.substr(field_begin, pos - field_begin));
            in_field = false;
        } else if (!white && !in_field) {
            field_begin = pos;
            in_field = true;
        }
        pos += sequence.length;
    }
    // The last field has no white space after it to close it, so it is added here.
    if (in_field) {
        fields.push_back(text.substr(field_begin));
    }
    return fields;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        // A carriage return without a line feed after it is content: "a\r\nb\r" gives "a" and
        // "b\r".
        if (feed != std::string_view::npos && line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        // After a final line feed, feed + 1 equals the size, for which substr returns an empty
        // view, so the loop ends without adding an empty line.
        text = feed == std::string_view::npos ? std::string_view{} : text.substr(feed + 1);
    }
    return lines;
}

std::string quoted_excerpt(std::string_view text, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool continuation = (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
        // Compares before counting, so the cut falls on the first byte of the character after the
        // limit. With limit 3, "abcd" stops at index 3 and gives "abc…", while "abc" runs through
        // and is returned whole.
        if (!continuation && characters++ == limit) {
            return std::string(text.substr(0, at)) + "\xE2\x80\xA6"; // …
        }
    }
    return std::string(text);
}

} // namespace quillarby::desktop
