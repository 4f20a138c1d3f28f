/*
 * Builds the matrix that paints a picture in the accent colour, and computes in plain arithmetic
 * what a matrix does to one pixel.
 */
#include "brand_picture.h"

#include <algorithm>

namespace quillarby::skin {

ColourMatrix accent_recolour_matrix() {
    // Rows 0 to 2 stay zero, so the source colour drops out; row 4 adds the constants.
    ColourMatrix m{};
    m[3][3] = 1.0f;            // alpha to alpha
    m[4][0] = 1.0f;            // red
    m[4][1] = 106.0f / 255.0f; // green
    m[4][2] = 36.0f / 255.0f;  // blue
    m[4][4] = 1.0f;
    return m;
}

std::array<float, 4> apply_colour_matrix(const ColourMatrix& m, std::array<float, 4> rgba) {
    // The appended 1 is what row 4 multiplies.
    const std::array<float, 5> in{rgba[0], rgba[1], rgba[2], rgba[3], 1.0f};
    std::array<float, 4> out{};
    for (std::size_t column = 0; column < 4; ++column) {
        float sum = 0.0f;
        for (std::size_t row = 0; row < 5; ++row) {
            sum += in[row] * m[row][column];
        }
        out[column] = std::clamp(sum, 0.0f, 1.0f);
    }
    return out;
}

} // namespace quillarby::skin
