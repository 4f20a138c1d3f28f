#pragma once
// Standard base64 with padding, for the updater's tests and fixture tool (the program itself only
// decodes).

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillarby::desktop::updater::testing {

inline std::string encode_base64(std::string_view bytes) {
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t bits = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            bits = (bits << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
        }
        for (std::size_t j = 0; j < 4; ++j) {
            out += j <= n ? alphabet[(bits >> (18 - 6 * j)) & 63] : '=';
        }
    }
    return out;
}

} // namespace quillarby::desktop::updater::testing
