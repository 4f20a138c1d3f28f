#pragma once
// Artwork of indexed sounds: an image file beside a sound with the same stem, else the folder's
// cover image. Each distinct image is known by the SHA-256 of its bytes (the artwork key), so
// sounds that share a picture share a key.

#include "store/database.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillarby::sidecar {

/// Images larger than this are not taken as artwork.
inline constexpr std::uintmax_t kMaxArtworkBytes = 16u * 1024u * 1024u;

/// True for the extensions taken as pictures (jpg, jpeg, png, webp, gif; any case).
bool is_image_extension(const std::filesystem::path& path);

/// "image/png", "image/jpeg", "image/gif" or "image/webp" by the leading bytes; empty when the
/// bytes are none of these.
std::string image_media_type(std::string_view bytes);

/// Lower-case hex SHA-256 of the bytes.
std::string sha256_hex(std::string_view bytes);

/// The bytes of an image file no larger than kMaxArtworkBytes; nothing when it is missing,
/// a link, too large or unreadable.
std::optional<std::string> read_image_file(const std::filesystem::path& path);

/// The image files met while walking one library folder, by folder.
class FolderImages {
public:
    void add(const std::filesystem::path& path);
    /// The artwork of a sound: the image with the sound's stem (any case), else the folder's
    /// cover ("cover", "folder", "front", "artwork" or "album", in that order).
    std::optional<std::filesystem::path> artwork_for(const std::filesystem::path& sound) const;
    bool empty() const { return by_folder_.empty(); }

private:
    /// folder → lower-case stem → path (the first one met for a stem).
    std::unordered_map<std::string, std::unordered_map<std::string, std::filesystem::path>>
        by_folder_;
};

/// Links every sound of a database to its artwork (or to none), hashing each image once and
/// remembering the digest by path, size and modification time.
void link_sound_artwork(Database& db, std::int64_t database_id, const FolderImages& images);

struct AssetArtwork {
    std::int64_t database_id = 0;
    std::string artwork_key;
    std::string image_path;
    std::string media_type;
};

/// The artwork of a sound; nothing for an unknown sound or one without artwork.
std::optional<AssetArtwork> asset_artwork(Database& db, std::int64_t asset_id);

} // namespace quillarby::sidecar
