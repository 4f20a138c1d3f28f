#pragma once
// The brand mark in its two built-in forms: the vector outline and the PNG picture.

#include <windows.h>
// windows.h first
#include <gdiplus.h>
#include <objidl.h>

namespace quillarby::skin {

inline constexpr int kBrandPictureResource = 101;

// Builds the mark path of SkinGlobals from the built-in path text.
void parse_mark_path();
// Creates the picture stream over the embedded PNG and decodes the picture from it.
void load_brand_picture();

// Fills the mark at (x, y), its 490-unit design box scaled to size x size world units.
void draw_brand_mark(Gdiplus::Graphics& graphics, float x, float y, float size);
// The large mark of the brand page: the picture recoloured in the accent colour, or the vector
// mark while the picture is unusable.
void draw_brand_picture(Gdiplus::Graphics& graphics);

} // namespace quillarby::skin
