/*
 * Splits a frameless window's client area between the resize border and the web view. Both
 * functions derive the band from the same scaled width, so the strip that the web view leaves free
 * is the one where an edge is reported.
 */
#include "frameless_frame.h"

#include <algorithm>
#include <cmath>

namespace quillarby::desktop::windows_host {
namespace {

// Rounds to the nearest pixel: at scale 1.5 a band of 5 becomes 8 (from 7.5) and a corner of 12
// becomes 18. At least 1, so that a band never vanishes.
int physical(int logical, double scale) {
    return std::max(1, static_cast<int>(std::lround(logical * scale)));
}

} // namespace

std::optional<ResizeEdge> resize_edge_at(int x, int y, int width, int height, double scale) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return std::nullopt;
    }
    const int band = physical(kResizeBandWidth, scale);
    const int corner = physical(kResizeCornerSize, scale);
    const bool west = x < band;
    const bool east = x >= width - band;
    const bool north = y < band;
    const bool south = y >= height - band;
    const bool near_west = x < corner;
    const bool near_east = x >= width - corner;
    const bool near_north = y < corner;
    const bool near_south = y >= height - corner;
    // Corners go before edges, since a corner point also lies in an edge's band. At scale 1, (3,
    // 10) is north-west, while (3, 50) in a tall window is west.
    if ((north && near_west) || (west && near_north)) {
        return ResizeEdge::north_west;
    }
    if ((north && near_east) || (east && near_north)) {
        return ResizeEdge::north_east;
    }
    if ((south && near_west) || (west && near_south)) {
        return ResizeEdge::south_west;
    }
    if ((south && near_east) || (east && near_south)) {
        return ResizeEdge::south_east;
    }
    if (north) {
        return ResizeEdge::north;
    }
    if (south) {
        return ResizeEdge::south;
    }
    if (west) {
        return ResizeEdge::west;
    }
    if (east) {
        return ResizeEdge::east;
    }
    return std::nullopt;
}

ClientRect web_view_bounds(int width, int height, double scale, bool with_band) {
    const int band = with_band ? physical(kResizeBandWidth, scale) : 0;
    // Keeps right and bottom from falling below left and top: width 8 with a band of 5 gives 5,
    // not 3.
    const int right = std::max(band, width - band);
    const int bottom = std::max(band, height - band);
    return ClientRect{band, band, right, bottom};
}

} // namespace quillarby::desktop::windows_host
