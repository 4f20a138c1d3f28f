/*
 * Decodes base64 four symbols at a time through a 256-entry table built at compile time. Each
 * group is gathered into 24 bits, from which one to three bytes are taken. A fault ends the
 * decoding with nothing, so the caller never gets partial bytes, while an empty text gives an
 * empty string.
 */
#include "base64.h"

#include <array>
#include <cstdint>

namespace quillarby::desktop::updater {
namespace {

constexpr std::uint8_t kNotInAlphabet = 0xff;

constexpr std::array<std::uint8_t, 256> make_decoding_table() {
    std::array<std::uint8_t, 256> table{};
    table.fill(kNotInAlphabet);
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return table;
}

constexpr auto kDecoding = make_decoding_table();

} // namespace

std::optional<std::string> decode_base64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    // At most the two final characters count as padding. A "=" anywhere else is not in the table's
    // alphabet, so the loop refuses it.
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    }
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t group = 0; group < text.size(); group += 4) {
        const bool last = group + 4 == text.size();
        const std::size_t symbols = last ? 4 - padding : 4;
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            std::uint8_t value = 0;
            if (i < symbols) {
                value = kDecoding[static_cast<unsigned char>(text[group + i])];
                if (value == kNotInAlphabet) {
                    return std::nullopt;
                }
            }
            // Padding positions shift in zeros, so a short group still fills 24 bits and its bytes
            // stay at the same offsets.
            bits = (bits << 6) | value;
        }
        // A padded group must not carry bits beyond its bytes.
        if ((symbols == 2 && (bits & 0xffff) != 0) || (symbols == 3 && (bits & 0xff) != 0)) {
            // "TQ==" decodes to "M"; "TR==" would give the same byte with a leftover bit set, so
            // it ends here.
            return std::nullopt;
        }
        out.push_back(static_cast<char>((bits >> 16) & 0xff));
        if (symbols >= 3) {
            out.push_back(static_cast<char>((bits >> 8) & 0xff));
        }
        if (symbols == 4) {
            out.push_back(static_cast<char>(bits & 0xff));
        }
    }
    return out;
}

} // namespace quillarby::desktop::updater
