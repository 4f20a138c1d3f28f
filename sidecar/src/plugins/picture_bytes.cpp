/*
 * Tells PNG, JPEG and WebP apart by their leading bytes and reads the pixel size from the headers,
 * without decoding the image. recognise_picture picks a reader by signature, and the reader
 * returns its media type even when it finds no size. For HTTP caching, picture_etag derives a tag
 * from a SHA-256 of the bytes and etag_matches looks for that tag in a request header.
 */
#include "plugins/picture_bytes.h"

#include "tools/file_digest.h"

#include <cstdint>

namespace quillarby::sidecar {

namespace {

// A position past the end reads as 0, so a truncated picture cannot make the readers run off the
// buffer. The unsigned char cast keeps bytes from 0x80 up from sign-extending into the higher
// bits.
std::uint32_t byte_at(std::string_view bytes, std::size_t at) {
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u;
}

std::uint32_t big_endian(std::string_view bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | byte_at(bytes, at + static_cast<std::size_t>(i));
    }
    return value;
}

// Takes the last byte first, so that it ends up highest: 0x34 0x12 gives 0x1234.
std::uint32_t little_endian(std::string_view bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | byte_at(bytes, at + static_cast<std::size_t>(i));
    }
    return value;
}

PictureInfo png_info(std::string_view bytes) {
    // The IHDR chunk follows the 8-byte signature: length, type, then width and height.
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") {
        return {"image/png", 0, 0};
    }
    return {"image/png", static_cast<int>(big_endian(bytes, 16, 4)),
            static_cast<int>(big_endian(bytes, 20, 4))};
}

// C4, C8 and CC lie within the range but do not start a frame, so they carry no picture size.
bool is_start_of_frame(std::uint32_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

PictureInfo jpeg_info(std::string_view bytes) {
    std::size_t at = 2;
    while (at + 9 < bytes.size()) {
        if (byte_at(bytes, at) != 0xFF) {
            break;
        }
        const auto marker = byte_at(bytes, at + 1);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const auto length = big_endian(bytes, at + 2, 2);
        // One precision byte follows the length, then the height comes before the width.
        if (is_start_of_frame(marker)) {
            return {"image/jpeg", static_cast<int>(big_endian(bytes, at + 7, 2)),
                    static_cast<int>(big_endian(bytes, at + 5, 2))};
        }
        if (length < 2) {
            break;
        }
        // The length counts its own two bytes but not the marker's two: a segment at offset 2 with
        // length 16 leads on to offset 20.
        at += 2 + length;
    }
    return {"image/jpeg", 0, 0};
}

PictureInfo webp_info(std::string_view bytes) {
    const auto chunk = bytes.substr(12, 4);
    if (chunk == "VP8X" && bytes.size() >= 30) {
        // Stored as size minus one in three bytes each: 1919 means 1920 pixels.
        return {"image/webp", static_cast<int>(little_endian(bytes, 24, 3) + 1),
                static_cast<int>(little_endian(bytes, 27, 3) + 1)};
    }
    if (chunk == "VP8L" && bytes.size() >= 25) {
        // Two 14-bit fields packed from the lowest bit up, width first, each again holding the
        // size minus one.
        const auto bits = little_endian(bytes, 21, 4);
        return {"image/webp", static_cast<int>((bits & 0x3FFF) + 1),
                static_cast<int>(((bits >> 14) & 0x3FFF) + 1)};
    }
    if (chunk == "VP8 " && bytes.size() >= 30) {
        // The top two bits of each field are a scaling hint, not part of the size.
        return {"image/webp", static_cast<int>(little_endian(bytes, 26, 2) & 0x3FFF),
                static_cast<int>(little_endian(bytes, 28, 2) & 0x3FFF)};
    }
    return {"image/webp", 0, 0};
}

} // namespace

std::optional<PictureInfo> recognise_picture(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) {
        return png_info(bytes);
    }
    if (bytes.size() >= 3 && bytes.starts_with("\xFF\xD8\xFF")) {
        return jpeg_info(bytes);
    }
    if (bytes.size() >= 16 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
        return webp_info(bytes);
    }
    return std::nullopt;
}

std::string picture_etag(std::string_view bytes) {
    Sha256 digest;
    digest.update(bytes.data(), bytes.size());
    return "\"" + digest.hex() + "\"";
}

bool etag_matches(std::string_view if_none_match, std::string_view etag) {
    while (!if_none_match.empty()) {
        const auto comma = if_none_match.find(',');
        auto tag = if_none_match.substr(0, comma);
        // The header is cut down before the tag is trimmed; a last tag without a comma leaves it
        // empty, which ends the loop.
        if_none_match =
            comma == std::string_view::npos ? std::string_view{} : if_none_match.substr(comma + 1);
        while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t')) {
            tag.remove_prefix(1);
        }
        while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) {
            tag.remove_suffix(1);
        }
        if (tag.starts_with("W/")) {
            tag.remove_prefix(2);
        }
        if (tag == "*" || tag == etag) {
            return true;
        }
    }
    return false;
}

} // namespace quillarby::sidecar
