/*
 * Draws the mark into an off-screen cairo surface and copies the result into a pixbuf. The path
 * parser drives CairoPathSink, which turns its figures into one cairo path, and a single fill then
 * paints them together. The cairo objects are freed on every return; the pixbuf alone outlives the
 * call.
 */
#include "tray_mark.h"

#include "mark_path.h"

#include <cairo.h>
#include <gdk/gdk.h>
#include <memory>

namespace quillarby::desktop::linux_host {
namespace {

// Traces the parsed outline as a cairo path.
class CairoPathSink final : public skin::PathSink {
public:
    explicit CairoPathSink(cairo_t* cairo) : cairo_(cairo) {}

    // No point is known yet, so the move waits for the first curve's p0. Later curves start at
    // cairo's current point and their p0 is not used.
    void start_figure() override { started_ = false; }

    void add_bezier(skin::PointF p0, skin::PointF c1, skin::PointF c2, skin::PointF p3) override {
        if (!started_) {
            cairo_move_to(cairo_, p0.x, p0.y);
            started_ = true;
        }
        cairo_curve_to(cairo_, c1.x, c1.y, c2.x, c2.y, p3.x, p3.y);
    }

    void close_figure() override {
        cairo_close_path(cairo_);
        started_ = false;
    }

private:
    cairo_t* cairo_;
    bool started_ = false;
};

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoRelease {
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

} // namespace

GdkPixbuf* render_tray_mark(int side) {
    if (side <= 0) {
        return nullptr;
    }
    const std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    {
        const std::unique_ptr<cairo_t, CairoRelease> cairo(cairo_create(surface.get()));
        // Path coordinates stay in design units: a side of 49 over the 490-unit box gives 0.1.
        const double scale = side / static_cast<double>(skin::kMarkDesignBox);
        cairo_scale(cairo.get(), scale, scale);
        CairoPathSink sink(cairo.get());
        skin::parse_mark_path_text(skin::mark_path_text(), sink);
        // Even-odd leaves an outline nested inside another as a hole, whichever way it runs.
        cairo_set_fill_rule(cairo.get(), CAIRO_FILL_RULE_EVEN_ODD);
        // Splits 0xRRGGBB into cairo's 0 to 1 range: 0x6A is 106, so green is about 0.416.
        cairo_set_source_rgb(cairo.get(), ((kMarkColour >> 16) & 0xFF) / 255.0,
                             ((kMarkColour >> 8) & 0xFF) / 255.0, (kMarkColour & 0xFF) / 255.0);
        cairo_fill(cairo.get());
    }
    // Completes pending drawing before the pixels are read.
    cairo_surface_flush(surface.get());
    return gdk_pixbuf_get_from_surface(surface.get(), 0, 0, side, side);
}

} // namespace quillarby::desktop::linux_host
