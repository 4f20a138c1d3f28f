/*
 * Prepares the brand mark once as a GDI+ path and once as a bitmap, then draws either of them on
 * request. Both are kept in SkinGlobals with their status, so the loading functions must run after
 * GDI+ has started and before the drawing functions have anything to show. Loading reports nothing
 * to its caller: a missing or undecodable picture is noticed when it is drawn, and the path is
 * filled in its place.
 */
#include "brand_mark.h"

#include "brand_picture.h"
#include "colours.h"
#include "mark_path.h"
#include "skin_globals.h"

#include <shlwapi.h>

namespace quillarby::skin {
namespace {

// Feeds the parsed figures into a GDI+ path, keeping the last status.
class GdiplusPathSink : public PathSink {
public:
    // Borrows both objects, so they must outlive the sink; each call overwrites the status of the
    // one before.
    GdiplusPathSink(Gdiplus::GraphicsPath& path, Gdiplus::Status& status)
        : path_(path), status_(status) {}
    void start_figure() override { status_ = path_.StartFigure(); }
    void add_bezier(PointF p0, PointF c1, PointF c2, PointF p3) override {
        status_ = path_.AddBezier(p0.x, p0.y, c1.x, c1.y, c2.x, c2.y, p3.x, p3.y);
    }
    void close_figure() override { status_ = path_.CloseFigure(); }

private:
    Gdiplus::GraphicsPath& path_;
    Gdiplus::Status& status_;
};

} // namespace

void parse_mark_path() {
    SkinGlobals& g = skin();
    // With the alternate rule, a figure inside another becomes a hole, whichever way it was drawn.
    g.mark_path = std::make_unique<Gdiplus::GraphicsPath>(Gdiplus::FillModeAlternate);
    GdiplusPathSink sink(*g.mark_path, g.mark_path_status);
    parse_mark_path_text(mark_path_text(), sink);
}

void load_brand_picture() {
    SkinGlobals& g = skin();
    HRSRC resource = FindResourceW(g.module, MAKEINTRESOURCEW(kBrandPictureResource),
                                   MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    // Resource memory belongs to the module and needs no release. Each step passes a null on, so
    // one test at the end covers all three.
    HGLOBAL loaded = resource != nullptr ? LoadResource(g.module, resource) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) {
        return;
    }
    g.picture_stream.reset(
        SHCreateMemStream(static_cast<const BYTE*>(bytes), SizeofResource(g.module, resource)));
    if (!g.picture_stream) {
        return;
    }
    // GDI+ may go on reading the stream for as long as the bitmap lives, so the stream is held in
    // SkinGlobals beside it.
    g.picture = std::make_unique<Gdiplus::Bitmap>(g.picture_stream.get());
    g.picture_status = g.picture->GetLastStatus();
}

void draw_brand_mark(Gdiplus::Graphics& graphics, float x, float y, float size) {
    const SkinGlobals& g = skin();
    if (!g.mark_path) {
        return;
    }
    // The caller's transform is put back at the end, so later drawing is not moved or scaled.
    const Gdiplus::GraphicsState state = graphics.Save();
    graphics.TranslateTransform(x, y, Gdiplus::MatrixOrderPrepend);
    const float factor = size / kMarkDesignBox;
    // Prepending makes the scale act on a point before the translation does, so x and y are not
    // scaled. With x 10 and size 98 the factor is 0.2, and 245 in the design box lands at 10 + 49
    // = 59.
    graphics.ScaleTransform(factor, factor, Gdiplus::MatrixOrderPrepend);
    Gdiplus::SolidBrush brush(argb(colours::kAccent));
    graphics.FillPath(&brush, g.mark_path.get());
    graphics.Restore(state);
}

void draw_brand_picture(Gdiplus::Graphics& graphics) {
    const SkinGlobals& g = skin();
    // Covers both a picture that was never created and one that failed to decode.
    if (!g.picture || g.picture_status != Gdiplus::Ok) {
        draw_brand_mark(graphics, kPictureDestination.x, kPictureDestination.y,
                        kPictureFallbackSize);
        return;
    }
    const ColourMatrix values = accent_recolour_matrix();
    Gdiplus::ColorMatrix matrix{};
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) {
            // Copied without transposing: in GDI+ a row belongs to an input channel and a column
            // to an output channel.
            matrix.m[row][column] = values[row][column];
        }
    }
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix, Gdiplus::ColorMatrixFlagsDefault,
                              Gdiplus::ColorAdjustTypeDefault);
    // Not restored afterwards, so it also holds for whatever the caller draws next.
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    const Gdiplus::RectF destination(kPictureDestination.x, kPictureDestination.y,
                                     kPictureDestination.w, kPictureDestination.h);
    // UnitPixel applies to the crop taken from the picture; the destination is in world units and
    // follows the caller's transform.
    graphics.DrawImage(g.picture.get(), destination, kPictureCrop.x, kPictureCrop.y, kPictureCrop.w,
                       kPictureCrop.h, Gdiplus::UnitPixel, &attributes);
}

} // namespace quillarby::skin
