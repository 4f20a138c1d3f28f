/*
 * Spells a 16-byte id as text by visiting its bytes in a fixed order and writing two digits for
 * each.
 */
#include "vst3_uid_text.h"

namespace quillarby::plugin_host::vst3 {
namespace {

void append_hex_byte(std::string& text, char value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // Without this cast a negative char would give a negative index.
    const auto byte = static_cast<unsigned char>(value);
    text += digits[byte >> 4];
    text += digits[byte & 0x0F];
}

} // namespace

std::string uid_text(const char* bytes) {
    // Leading bytes 10 32 54 76 come out as "76543210".
    static constexpr int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string text;
    text.reserve(32);
    for (const int index : order) {
        append_hex_byte(text, bytes[index]);
    }
    return text;
}

} // namespace quillarby::plugin_host::vst3
