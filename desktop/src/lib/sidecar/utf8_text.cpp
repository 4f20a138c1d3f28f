/*
 * Turns raw bytes and UTF-16 into valid UTF-8 and cuts such text into trimmed pieces, fields or
 * lines. Decoding comes first: the white space functions step through the text by the length its
 * lead bytes promise and do no checks of their own. The cutting functions copy nothing; they
 * return views into the caller's text, which must stay alive and unchanged while the views are in
 * use.
 */
#include "sidecar/utf8_text.h"

#include <cstdint>

namespace quillarby::desktop::sidecar {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

struct LeadByte {
    // The two bounds apply to the second byte alone; later bytes need only be continuation bytes.
    int length = 0; ///< 0: not a valid lead byte
    unsigned char second_min = 0x80;
    unsigned char second_max = 0xBF;
};

LeadByte classify_lead(unsigned char byte) {
    // 0xC0 and 0xC1 are left out because they could only encode ASCII in an overlong form.
    if (byte >= 0xC2 && byte <= 0xDF)
        return {2};
    // A second byte below 0xA0 would encode a value under U+0800, which fits in two bytes.
    if (byte == 0xE0)
        return {3, 0xA0, 0xBF};
    // A second byte above 0x9F would encode a surrogate, U+D800 to U+DFFF.
    if (byte == 0xED)
        return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF)
        return {3};
    // A second byte below 0x90 would encode a value under U+10000, which fits in three bytes.
    if (byte == 0xF0)
        return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3)
        return {4};
    // A second byte above 0x8F would go past U+10FFFF, the last code point; lead bytes from 0xF5
    // up are refused for the same reason.
    if (byte == 0xF4)
        return {4, 0x80, 0x8F};
    return {};
}

bool is_continuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

struct CodePoint {
    char32_t value;
    std::size_t length;
};

/// Reads the code point at `pos` of valid UTF-8 text.
CodePoint code_point_at(std::string_view text, std::size_t pos) {
    // There is no bounds check: a sequence cut off at the end would be read past the view, so
    // undecoded bytes must not come here.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    // C3 A9 gives (0x03 << 6) | 0x29, which is U+00E9.
    if (lead < 0xE0)
        return {static_cast<char32_t>(((lead & 0x1F) << 6) | (byte(1) & 0x3F)), 2};
    if (lead < 0xF0) {
        return {static_cast<char32_t>(((lead & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) |
                                      (byte(2) & 0x3F)),
                3};
    }
    return {static_cast<char32_t>(((lead & 0x07) << 18) | ((byte(1) & 0x3F) << 12) |
                                  ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F)),
            4};
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

} // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[pos]);
        if (lead < 0x80) {
            text.push_back(static_cast<char>(lead));
            ++pos;
            continue;
        }
        const LeadByte kind = classify_lead(lead);
        // The lead byte is consumed in either case, so the loop moves on even when it is invalid.
        std::size_t end = pos + 1;
        bool complete = kind.length != 0;
        // The end moves only past accepted bytes, and the byte that breaks a sequence is read
        // again as a possible start. E2 82 41 becomes one U+FFFD and then "A"; ED A0 80 becomes
        // three, as A0 is refused after ED and neither A0 nor 80 can lead.
        for (int i = 1; complete && i < kind.length; ++i) {
            const bool in_range =
                end < bytes.size() &&
                (i == 1 ? static_cast<unsigned char>(bytes[end]) >= kind.second_min &&
                              static_cast<unsigned char>(bytes[end]) <= kind.second_max
                        : is_continuation(static_cast<unsigned char>(bytes[end])));
            if (in_range) {
                ++end;
            } else {
                complete = false;
            }
        }
        if (complete) {
            text.append(bytes.substr(pos, end - pos));
        } else {
            text.append(replacement_character);
        }
        pos = end;
    }
    return text;
}

std::string utf16_to_utf8_lossy(std::u16string_view text) {
    std::string utf8;
    // Only a first guess, as one unit can need up to three bytes; the string grows when required.
    utf8.reserve(text.size());
    const auto append = [&](char32_t c) {
        if (c < 0x80) {
            utf8.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xF0 | (c >> 18)));
            utf8.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200,
            // which is U+1F600.
            append(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                   (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            // Skips the low half, which would otherwise be taken for an unpaired surrogate.
            ++i;
        } else if (high || low) {
            append(0xFFFD);
        } else {
            append(unit);
        }
    }
    return utf8;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = 0; // end of the last code point that is not white space
    bool seen_content = false;
    // One forward pass finds both ends, because code points are decoded from their lead bytes. For
    // " a b " begin becomes 1 and end moves from 2 to 4, so the inner space stays.
    for (std::size_t pos = 0; pos < text.size();) {
        const CodePoint cp = code_point_at(text, pos);
        if (!is_white_space(cp.value)) {
            if (!seen_content) {
                begin = pos;
                seen_content = true;
            }
            end = pos + cp.length;
        }
        pos += cp.length;
    }
    return seen_content ? text.substr(begin, end - begin) : std::string_view{};
}

std::vector<std::string_view> split_white_space(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t field_begin = 0;
    bool in_field = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const CodePoint cp = code_point_at(text, pos);
        const bool white = is_white_space(cp.value);
        // A field closes at the first white space after it, and further white space changes
        // nothing, so no empty fields arise: "a  b" gives "a" and "b".
        if (white && in_field) {
            fields.push_back(text.substr(field_begin, pos - field_begin));
            in_field = false;
        } else if (!white && !in_field) {
            field_begin = pos;
            in_field = true;
        }
        pos += cp.length;
    }
    // A field that reaches the end of the text has no white space to close it.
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
        // Without a line feed the carriage return is content: "a\r\nb\r" gives "a" and "b\r".
        if (feed != std::string_view::npos && line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        // Moves past the feed; after a final one the rest is empty and the loop ends, while "\n\n"
        // still gives two empty lines.
        text = feed == std::string_view::npos ? std::string_view{} : text.substr(feed + 1);
    }
    return lines;
}

} // namespace quillarby::desktop::sidecar
