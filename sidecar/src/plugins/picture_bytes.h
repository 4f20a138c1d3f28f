#pragma once
// Recognises a picture by its bytes (PNG, JPEG or WebP) and reads its pixel size.

#include <optional>
#include <string>
#include <string_view>

namespace quillarby::sidecar {

struct PictureInfo {
    std::string media_type;
    int width = 0;
    int height = 0;
};

/// The picture's kind and size; nothing when the bytes are not a PNG, JPEG or WebP picture.
/// A size that cannot be read is 0 × 0.
std::optional<PictureInfo> recognise_picture(std::string_view bytes);

/// A strong entity tag for a picture's bytes, quoted as it goes into an ETag header.
std::string picture_etag(std::string_view bytes);

/// Whether an If-None-Match header names the tag (or is "*"); weak forms compare by their value.
bool etag_matches(std::string_view if_none_match, std::string_view etag);

} // namespace quillarby::sidecar
