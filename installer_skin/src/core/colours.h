/*
 * Holds the palette as compile-time constants. The 32-bit values are laid out as 0xAARRGGBB, and
 * each has alpha FF, so it is fully opaque.
 */
#pragma once
// The skin's colours: ARGB for GDI+, RGB triples for GDI control colours.

#include <cstdint>

namespace quillarby::skin::colours {

inline constexpr std::uint32_t kBackground = 0xFF0A0A0A;
inline constexpr std::uint32_t kTitleRule = 0xFF1D1D1D;
inline constexpr std::uint32_t kHeading = 0xFF9B9B9B;
inline constexpr std::uint32_t kMuted = 0xFF7A7A7A;
inline constexpr std::uint32_t kStepRule = 0xFF282828;
inline constexpr std::uint32_t kProductWord = 0xFFF2F2F2;
inline constexpr std::uint32_t kProgressTrack = 0xFF232323;
// The bytes FF, 6A, 24 are 255, 106, 36, the same colour accent_recolour_matrix produces; change
// both together.
inline constexpr std::uint32_t kAccent = 0xFFFF6A24;
inline constexpr std::uint32_t kStatus = 0xFFD4D4D4;
inline constexpr std::uint32_t kPercentage = 0xFFFF7D3F;
inline constexpr std::uint32_t kLightText = 0xFFF5F5F5;
inline constexpr std::uint32_t kSecondaryOutline = 0xFF4B4B4B;
// Replaces kAccent as the fill of a primary button that is disabled.
inline constexpr std::uint32_t kPrimaryDisabled = 0xFF5F311D;
inline constexpr std::uint32_t kBlack = 0xFF000000;
inline constexpr std::uint32_t kGlyph = 0xFFD4D4D4;
inline constexpr std::uint32_t kCheckOutline = 0xFF525252;
inline constexpr std::uint32_t kCheckText = 0xFFD4D4D4;
inline constexpr std::uint32_t kCheckTextDisabled = 0xFF7A7A7A;

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};
// These two repeat ARGB values above: 212 is 0xD4, as in kStatus, and 10 is 0x0A, as in
// kBackground. They need to change with them.
inline constexpr Rgb kControlText{212, 212, 212};
inline constexpr Rgb kControlBackground{10, 10, 10};

} // namespace quillarby::skin::colours
