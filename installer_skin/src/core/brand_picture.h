#pragma once
// Where the large brand picture is cut from and drawn, and how it is recoloured.

#include "control_geometry.h"

#include <array>

namespace quillarby::skin {

inline constexpr RectF kPictureCrop{138.0f, 72.0f, 748.0f, 880.0f};
inline constexpr RectF kPictureDestination{102.0f, 106.0f, 81.6f, 96.0f};
inline constexpr float kPictureFallbackSize = 96.0f;
inline constexpr PointF kSmallMarkOrigin{12.0f, 6.0f};
inline constexpr float kSmallMarkSize = 20.0f;
inline constexpr std::size_t kPictureBytes = 209467;

// GDI+ row-vector colour matrix: every pixel becomes RGB(255, 106, 36) with its own alpha.
using ColourMatrix = std::array<std::array<float, 5>, 5>;
ColourMatrix accent_recolour_matrix();

// The matrix applied to one ARGB pixel, as GDI+ applies it (components clamped to 0..1).
std::array<float, 4> apply_colour_matrix(const ColourMatrix& m, std::array<float, 4> rgba);

} // namespace quillarby::skin
