/*
 * Converts text between UTF-16 and UTF-8 and reads decimal option values. Both conversions go
 * through single code points and accept malformed input, putting U+FFFD in its place instead of
 * failing. The number parser is strict in another way: it throws when there are no digits or the
 * value does not fit 32 bits.
 */
#include "text_convert.h"

#include <stdexcept>

namespace quillarby::plugin_host {
namespace {

constexpr char32_t replacement_character = 0xFFFD;

void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

void append_utf16(std::u16string& out, char32_t code_point) {
    if (code_point < 0x10000) {
        out += static_cast<char16_t>(code_point);
        return;
    }
    // The 20 bits above 0x10000 are split in two: U+1F600 gives offset 0xF600, then 0xD83D and
    // 0xDE00.
    const char32_t offset = code_point - 0x10000;
    out += static_cast<char16_t>(0xD800 + (offset >> 10));
    out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
}

bool is_c_space(char16_t unit) {
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

} // namespace

std::string to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A high surrogate counts only with a low one right after it: 0xD83D 0xDE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i skips the second unit.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            const char32_t high = unit - 0xD800;
            const char32_t low = text[i + 1] - 0xDC00;
            append_utf8(out, 0x10000 + (high << 10) + low);
            // A surrogate without its partner is replaced, since UTF-8 cannot encode it.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            append_utf8(out, replacement_character);
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

std::u16string to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t code_point = 0;
        if (lead < 0x80) {
            length = 1;
            code_point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code_point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code_point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code_point = lead & 0x07;
        }
        // A length of 0 means a byte that cannot start a sequence. Checking the end of the text
        // here keeps the reads in the loop in bounds.
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code_point = (code_point << 6) | (next & 0x3F);
        }
        // The smallest code point each length may encode, indexed by length. It rejects overlong
        // forms: C0 AF decodes to 0x2F, below the 0x80 required of two bytes.
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code_point >= smallest[length] && code_point <= 0x10FFFF &&
                !(code_point >= 0xD800 && code_point <= 0xDFFF);
        if (!valid) {
            out += static_cast<char16_t>(replacement_character);
            // Only one byte is skipped, so decoding resumes at the next possible start. A cut-off
            // E2 82 therefore yields two replacement characters.
            i += 1;
            continue;
        }
        append_utf16(out, code_point);
        i += length;
    }
    return out;
}

// Skips leading white space, takes one optional sign and stops at the first character that is not
// a digit, so "30000ms" reads as 30000.
std::int32_t parse_decimal_int32(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_c_space(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const std::size_t digits_start = i;
    std::int64_t magnitude = 0;
    bool overflow = false;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        // Once past 2^31 the sum is frozen, so a long row of digits cannot overflow the 64-bit
        // value. Exactly 2^31 is let through because it is valid with a minus sign.
        if (!overflow) {
            magnitude = magnitude * 10 + (text[i] - u'0');
            overflow = magnitude > (std::int64_t{1} << 31);
        }
        ++i;
    }
    if (i == digits_start) {
        throw std::invalid_argument("option value has no digits");
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Catches the one case the flag lets pass: 2147483648 is refused, while -2147483648 is
    // accepted.
    if (overflow || value > INT32_MAX || value < INT32_MIN) {
        throw std::out_of_range("option value beyond 32 bits");
    }
    return static_cast<std::int32_t>(value);
}

} // namespace quillarby::plugin_host
