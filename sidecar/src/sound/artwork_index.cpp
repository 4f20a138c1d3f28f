/*
 * Finds a picture for each sound of a database and records the pairing in SQL tables. The caller
 * first adds the image paths to a FolderImages; link_sound_artwork then picks an image per sound,
 * obtains its digest and replaces the database's links, and asset_artwork reads a link back.
 * Digests are kept in sound_artworks by path, so an unchanged image is not read again, while
 * sound_asset_artwork holds the link from sound to key and path.
 */
#include "sound/artwork_index.h"

#include "security/regular_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <fstream>
#include <openssl/evp.h>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string text) {
    // The parameter is an unsigned char because std::tolower is undefined for the negative values
    // a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The order decides: a folder with both "front" and "cover" images uses "cover".
constexpr std::array<std::string_view, 5> kCoverStems = {"cover", "folder", "front", "artwork",
                                                         "album"};

struct ImageDigest {
    std::string artwork_key;
    std::string media_type;
};

/// The digest of an image, from the remembered one when size and time still match.
std::optional<ImageDigest> digest_of(Database& db, const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error || size == 0 || size > kMaxArtworkBytes) {
        return std::nullopt;
    }
    const auto time = fs::last_write_time(path, error);
    if (error) {
        return std::nullopt;
    }
    // Serves only for an equality test against the stored value, so the epoch of the file clock
    // does not matter.
    const auto mtime_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    const std::string text = path.string();
    auto known = db.prepare("SELECT artwork_key, media_type FROM sound_artworks"
                            " WHERE path = ?1 AND size = ?2 AND mtime_ns = ?3");
    known.bind(1, std::string_view(text))
        .bind(2, static_cast<std::int64_t>(size))
        .bind(3, static_cast<std::int64_t>(mtime_ns));
    if (known.step()) {
        return ImageDigest{known.column_text(0), known.column_text(1)};
    }
    // Size and time were taken before this read. If the file changes in between, the row keeps the
    // older stamp, the next lookup does not match, and the image is hashed again.
    const auto bytes = read_image_file(path);
    if (!bytes) {
        return std::nullopt;
    }
    ImageDigest digest{sha256_hex(*bytes), image_media_type(*bytes)};
    // The name suggested a picture but the leading bytes do not. No row is written, so a later run
    // reads the file again.
    if (digest.media_type.empty()) {
        return std::nullopt;
    }
    // There is one row per path: a changed image overwrites its old size, time and digest.
    db.prepare("INSERT INTO sound_artworks (path, size, mtime_ns, artwork_key, media_type)"
               " VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (path) DO UPDATE SET"
               " size = excluded.size, mtime_ns = excluded.mtime_ns,"
               " artwork_key = excluded.artwork_key, media_type = excluded.media_type")
        .bind(1, std::string_view(text))
        .bind(2, static_cast<std::int64_t>(size))
        .bind(3, static_cast<std::int64_t>(mtime_ns))
        .bind(4, std::string_view(digest.artwork_key))
        .bind(5, std::string_view(digest.media_type))
        .run();
    return digest;
}

} // namespace

bool is_image_extension(const fs::path& path) {
    const std::string extension = lower(path.extension().string());
    return extension == ".jpg" || extension == ".jpeg" || extension == ".png" ||
           extension == ".webp" || extension == ".gif";
}

std::string image_media_type(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) {
        return "image/png";
    }
    if (bytes.starts_with("\xFF\xD8\xFF")) {
        return "image/jpeg";
    }
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) {
        return "image/gif";
    }
    // RIFF is a container that WAV files use too, so the form name at bytes 8 to 11 must also
    // match. The length test comes first because substr throws when its start lies past the end.
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
        return "image/webp";
    }
    return {};
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Sets length to 32 for SHA-256, which makes a text of 64 characters.
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high four bits come first, so the byte 0xA7 becomes "a7".
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

std::optional<std::string> read_image_file(const fs::path& path) {
    std::error_code error;
    // Looks at the entry itself and not at its target, so a link to a valid image is refused as
    // well. The error_code overload keeps a failed lookup from throwing.
    if (fs::is_symlink(path, error)) {
        return std::nullopt;
    }
    return read_regular_file(path, kMaxArtworkBytes);
}

void FolderImages::add(const fs::path& path) {
    // try_emplace keeps the entry already there: after "cover.jpg", "Cover.PNG" in the same folder
    // changes nothing. The result therefore depends on the order of the calls.
    by_folder_[path.parent_path().string()].try_emplace(lower(path.stem().string()), path);
}

std::optional<fs::path> FolderImages::artwork_for(const fs::path& sound) const {
    // Folders are compared as exact text, unlike stems, so sounds and images must have their paths
    // written the same way.
    const auto folder = by_folder_.find(sound.parent_path().string());
    if (folder == by_folder_.end()) {
        return std::nullopt;
    }
    // The sound's own picture goes before any cover: "Kick.wav" takes "kick.png" even when
    // "cover.jpg" lies beside it.
    if (const auto own = folder->second.find(lower(sound.stem().string()));
        own != folder->second.end()) {
        return own->second;
    }
    for (const auto stem : kCoverStems) {
        if (const auto cover = folder->second.find(std::string(stem));
            cover != folder->second.end()) {
            return cover->second;
        }
    }
    return std::nullopt;
}

void link_sound_artwork(Database& db, std::int64_t database_id, const FolderImages& images) {
    struct Link {
        std::int64_t asset_id;
        std::string key;
        std::string path;
    };
    std::vector<Link> links;
    // Holds failures too: an image without a usable digest keeps an empty entry and is not tried
    // again in this run. A hundred sounds sharing one cover cause a single digest_of call.
    std::unordered_map<std::string, std::optional<ImageDigest>> digests;
    if (!images.empty()) {
        auto sounds = db.prepare("SELECT id, path FROM sound_assets WHERE database_id = ?1");
        sounds.bind(1, database_id);
        while (sounds.step()) {
            const auto image = images.artwork_for(sounds.column_text(1));
            if (!image) {
                continue;
            }
            // Inserts an empty entry only when the path is new; fresh tells whether the digest
            // still has to be obtained.
            auto [it, fresh] = digests.try_emplace(image->string());
            if (fresh) {
                it->second = digest_of(db, *image);
            }
            if (it->second) {
                links.push_back({sounds.column_int64(0), it->second->artwork_key, it->first});
            }
        }
    }
    // Clears the links of this database only. It also runs when there are no images, so sounds
    // whose picture has gone lose their link.
    db.prepare("DELETE FROM sound_asset_artwork WHERE asset_id IN"
               " (SELECT id FROM sound_assets WHERE database_id = ?1)")
        .bind(1, database_id)
        .run();
    auto insert = db.prepare(
        "INSERT INTO sound_asset_artwork (asset_id, artwork_key, image_path) VALUES (?1, ?2, ?3)");
    for (const auto& link : links) {
        // The statement is reused for each row, and SQLite refuses new bindings on a statement
        // that has run until it is reset.
        insert.reset();
        insert.bind(1, link.asset_id)
            .bind(2, std::string_view(link.key))
            .bind(3, std::string_view(link.path))
            .run();
    }
}

std::optional<AssetArtwork> asset_artwork(Database& db, std::int64_t asset_id) {
    // The inner join drops sounds without a link, so they give no row, just as an unknown id does.
    // The left join keeps a linked sound even when sound_artworks has no row for its image path.
    auto select = db.prepare("SELECT a.database_id, w.artwork_key, w.image_path, i.media_type"
                             " FROM sound_assets a JOIN sound_asset_artwork w ON w.asset_id = a.id"
                             " LEFT JOIN sound_artworks i ON i.path = w.image_path"
                             " WHERE a.id = ?1");
    select.bind(1, asset_id);
    if (!select.step()) {
        return std::nullopt;
    }
    return AssetArtwork{select.column_int64(0), select.column_text(1), select.column_text(2),
                        select.column_text(3)};
}

} // namespace quillarby::sidecar
