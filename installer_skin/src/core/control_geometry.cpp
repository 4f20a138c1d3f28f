/*
 * Computes shapes and colours for the skinned controls from their size in device pixels, the scale
 * and their state. The functions keep no state and return plain values for the caller to draw.
 * Pill and focus shapes follow the control's own size, while glyph and check box details grow with
 * the scale.
 */
#include "control_geometry.h"

#include "colours.h"
#include "geometry.h"
#include "language.h"
#include "scaling.h"

namespace quillarby::skin {

PillArcs pill_arcs(int width, int height) {
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // A 112 x 40 button gets two 38 x 38 boxes at x = 1 and x = 73. The right one ends at 111,
    // which leaves one pixel free on each side.
    return {{1.0f, 1.0f, h - 2.0f, h - 2.0f}, {w - h + 1.0f, 1.0f, h - 2.0f, h - 2.0f}};
}

std::optional<Glyph> title_glyph(int button_id, int width, int height, float scale) {
    const float cx = static_cast<float>(width) / 2.0f;
    const float cy = static_cast<float>(height) / 2.0f;
    if (button_id == ID_TITLE_MINIMIZE) {
        const float d = 6.0f * scale;
        // The count of 1 tells the caller that the second, zeroed line is not part of the glyph.
        // In a 46 x 31 button at scale 1 the stroke runs from x = 17 to 29 at y = 15.5.
        return Glyph{{LineF{{cx - d, cy}, {cx + d, cy}}, LineF{}}, 1};
    }
    if (button_id == ID_TITLE_CLOSE) {
        const float d = 3.0f * scale;
        return Glyph{
            {LineF{{cx - d, cy - d}, {cx + d, cy + d}}, LineF{{cx - d, cy + d}, {cx + d, cy - d}}},
            2};
    }
    return std::nullopt;
}

ButtonColours button_colours(ButtonKind kind, bool enabled, int button_id, bool chinese) {
    switch (kind) {
    case ButtonKind::Primary:
        return {enabled ? colours::kAccent : colours::kPrimaryDisabled, std::nullopt,
                colours::kBlack};
    case ButtonKind::Title:
        return {std::nullopt, std::nullopt,
                title_button_is_active(button_id, chinese) ? colours::kAccent
                                                           : colours::kLightText};
    case ButtonKind::Secondary:
        // Leaves the switch for the return below, which also serves any value outside the enum.
        break;
    }
    return {std::nullopt, colours::kSecondaryOutline, colours::kLightText};
}

RectF title_focus_rect(int width, int height, float scale) {
    // Insetting by 3 on both sides takes 6 off each dimension.
    return {3.0f * scale, 3.0f * scale, static_cast<float>(width) - 6.0f * scale,
            static_cast<float>(height) - 6.0f * scale};
}

CheckBoxGeometry check_box_geometry(int width, int height, float scale) {
    const int b = scale_px(16, scale);
    const int y0 = (height - b) / 2;
    // Offsets go through scale_px one by one, like the box itself, so they land on whole pixels.
    const auto px = [scale](int v) { return static_cast<float>(scale_px(v, scale)); };
    const auto y = static_cast<float>(y0);
    CheckBoxGeometry g{};
    g.box = b;
    g.y0 = y0;
    // One less than the box, since an outline drawn with a pen also covers its right and bottom
    // edge; the fill takes the full size.
    g.outline = {0.0f, y, static_cast<float>(b - 1), static_cast<float>(b - 1)};
    g.fill = {0.0f, y, static_cast<float>(b), static_cast<float>(b)};
    g.radio_dot = {px(4), y + px(4), px(8), px(8)};
    // Both strokes share the corner at (7, 12) in logical units from the box's top left, so the
    // tick has no gap.
    g.tick = {LineF{{px(3), y + px(8)}, {px(7), y + px(12)}},
              LineF{{px(7), y + px(12)}, {px(13), y + px(4)}}};
    g.tick_width = 1.8f * scale;
    g.text = {px(27), 0.0f, static_cast<float>(width) - px(27), static_cast<float>(height)};
    g.focus_left = scale_px(23, scale);
    return g;
}

} // namespace quillarby::skin
