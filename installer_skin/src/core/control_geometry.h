#pragma once
// Device-pixel geometry of the skinned push buttons and check boxes.

#include "mark_path.h"

#include <array>
#include <cstdint>
#include <optional>

namespace quillarby::skin {

struct RectF {
    float x;
    float y;
    float w;
    float h;
};

struct LineF {
    PointF from;
    PointF to;
};

enum class ButtonKind { Secondary = 0, Primary = 1, Title = 2 };

// The two half-circles of the pill of a W x H button (left from 90 degrees, right from 270,
// each sweeping 180).
struct PillArcs {
    RectF left;
    RectF right;
};
PillArcs pill_arcs(int width, int height);

// Minimise and close glyphs of the title bar; none for other buttons.
struct Glyph {
    std::array<LineF, 2> lines;
    int count;
};
std::optional<Glyph> title_glyph(int button_id, int width, int height, float scale);

struct ButtonColours {
    std::optional<std::uint32_t> fill;    // filled pill
    std::optional<std::uint32_t> outline; // pill outline
    std::uint32_t text;
};
ButtonColours button_colours(ButtonKind kind, bool enabled, int button_id, bool chinese);

// Focus outline of title buttons: inset by 3 logical pixels.
RectF title_focus_rect(int width, int height, float scale);

struct CheckBoxGeometry {
    int box;         // scale_px(16)
    int y0;          // (H - box) / 2, truncated toward zero
    RectF outline;   // (0, y0, box - 1, box - 1)
    RectF fill;      // (0, y0, box, box)
    RectF radio_dot; // (scale_px(4), y0 + scale_px(4), scale_px(8), scale_px(8))
    std::array<LineF, 2> tick;
    float tick_width; // 1.8 x scale
    RectF text;       // (scale_px(27), 0, W - scale_px(27), H)
    int focus_left;   // scale_px(23)
};
CheckBoxGeometry check_box_geometry(int width, int height, float scale);

} // namespace quillarby::skin
