// The default window icon, expanded at compile time from its art in desktop/config: '.' is
// transparent, '#' black, 'o' the light line, '+' the line's soft edge.

#include "app_context.h"
#include "embedded_config.h"

#include <array>
#include <cstdint>

namespace quillarby::desktop {
namespace {

constexpr std::uint32_t kIconSide = 32;
using IconPixels = std::array<std::uint8_t, kIconSide * kIconSide * 4>;

// Evaluated at compile time for kIconPixels, where reaching a throw stops the build. pixel counts
// bytes, four for each character of art, while column counts the characters of the current row.
constexpr IconPixels expand_icon_art(std::string_view art) {
    IconPixels pixels{};
    std::size_t pixel = 0;
    std::uint32_t column = 0;
    for (char c : art) {
        if (c == '\n') {
            // A blank line fails too, with column 0. A last row without a line feed is covered by
            // the total checked after the loop.
            if (column != kIconSide) {
                throw "every row of the icon art must hold 32 pixels";
            }
            column = 0;
            continue;
        }
        Rgba colour;
        switch (c) {
        case '.':
            colour = {0, 0, 0, 0};
            break;
        case '#':
            colour = {0, 0, 0, 255};
            break;
        case 'o':
            colour = {0xEE, 0xEA, 0xE4, 255};
            break;
        case '+':
            // Half of each channel of the light line, as in 0xEE / 2 = 0x77: the edge is already
            // blended with black, so it stays opaque.
            colour = {0x77, 0x75, 0x72, 255};
            break;
        default:
            // A carriage return ends up here as well, so the art must use plain line feeds.
            throw "unknown character in the icon art";
        }
        // pixel grows in steps of 4 and the size is 32 * 32 * 4 = 4096, so one test covers the
        // four writes below.
        if (pixel >= pixels.size()) {
            throw "the icon art holds more than 32 rows";
        }
        pixels[pixel++] = colour.red;
        pixels[pixel++] = colour.green;
        pixels[pixel++] = colour.blue;
        pixels[pixel++] = colour.alpha;
        ++column;
    }
    if (pixel != pixels.size()) {
        throw "the icon art must hold 32 rows";
    }
    return pixels;
}

constexpr IconPixels kIconPixels = expand_icon_art(embedded::kWindowIconArt);

} // namespace

WindowIcon default_window_icon() {
    // The span points into kIconPixels, which lives as long as the program.
    return WindowIcon{kIconSide, kIconSide, std::span<const std::uint8_t>(kIconPixels)};
}

} // namespace quillarby::desktop
