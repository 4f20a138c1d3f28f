#pragma once

#include <cstdint>
#include <vector>

namespace quillarby::plugin_host {

// One grab of the capture window's client area: 32-bit pixels in the byte order blue, green,
// red, alpha; rows top to bottom, 4 * width bytes a row. Empty pixels: the print failed.
struct CapturedFrame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;

    bool has_pixels() const { return !pixels.empty(); }
};

// Picture limits shared by the capture window and the grab: each side 24 to 8192 pixels and at
// most 32,000,000 pixels.
inline constexpr std::int64_t min_picture_side = 24;
inline constexpr std::int64_t max_picture_side = 8192;
inline constexpr std::int64_t max_picture_pixels = 32'000'000;

inline bool within_picture_limits(std::int64_t width, std::int64_t height) {
    return width >= min_picture_side && height >= min_picture_side && width <= max_picture_side &&
           height <= max_picture_side && width * height <= max_picture_pixels;
}

// An editor's own resize request: each side 24 to 8192 pixels.
inline bool within_editor_side_limits(std::int64_t width, std::int64_t height) {
    return width >= min_picture_side && height >= min_picture_side && width <= max_picture_side &&
           height <= max_picture_side;
}

} // namespace quillarby::plugin_host
