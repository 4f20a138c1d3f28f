#pragma once
// The brand mark's outline: a path text of "M x y", "Q qx qy x y" and "Z" commands in a
// 490-unit design box, read into figures of cubic Bézier segments.

#include <string_view>

namespace quillarby::skin {

inline constexpr float kMarkDesignBox = 490.0f;

struct PointF {
    float x;
    float y;
};

// Receives the figures of a parsed path (a GDI+ path in the DLL).
class PathSink {
public:
    virtual ~PathSink() = default;
    virtual void start_figure() = 0;
    virtual void add_bezier(PointF p0, PointF c1, PointF c2, PointF p3) = 0;
    virtual void close_figure() = 0;
};

// Reads the text one character at a time; a "Q" becomes the equivalent cubic segment. Unknown
// characters (lower-case commands included) are skipped.
void parse_mark_path_text(std::string_view text, PathSink& sink);

// The mark's path text, built into the DLL.
std::string_view mark_path_text();

} // namespace quillarby::skin
