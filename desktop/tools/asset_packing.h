#pragma once
// Packs the web build's output folder into the asset table's content: every file brotli-packed,
// the scripts' digests, the entry pages, and the perfect-hash layouts of both maps.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillarby::desktop::packing {

/// A problem with the input folder, with a message for the person running the build.
class PackingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PackedFile {
    std::string path; ///< "/"-rooted, "/" between folders
    std::vector<std::uint8_t> packed;
    std::size_t unpacked_size = 0;
    std::string sha256_hex; ///< of the unpacked bytes, 64 lower-case hex digits
};

/// Slot `i` holds the index of the key placed there, or nothing.
struct SlotLayout {
    std::uint64_t seed = 0;
    std::vector<std::optional<std::size_t>> slots;
};

struct PackedAssets {
    std::vector<PackedFile> files;           ///< ascending byte order of the paths
    std::vector<std::string> script_digests; ///< "'sha256-…'", ascending byte order of paths
    std::vector<std::string> pages;          ///< the entry pages (".html" at the root)
    SlotLayout file_layout;                  ///< over `files`
    SlotLayout page_layout;                  ///< over `pages`
};

inline constexpr int default_quality = 11;
inline constexpr int window_bits = 22;

/// Reads every regular file under `dist` and packs it. Throws PackingError when the folder or
/// its index.html is missing.
PackedAssets pack_dist_folder(const std::filesystem::path& dist, int quality = default_quality);

/// A brotli stream of `bytes` that declares a 22-bit window.
std::vector<std::uint8_t> brotli_pack(std::span<const std::uint8_t> bytes, int quality);

/// "'sha256-" + the base64 of the SHA-256 of `bytes` + "'".
std::string sha256_hash_source(std::span<const std::uint8_t> bytes);

/// The SHA-256 of `bytes` as 64 lower-case hex digits.
std::string sha256_hex(std::span<const std::uint8_t> bytes);

/// The table's manifest: one line per file, in the files' order, "<sha256_hex>  <path>\n" (the
/// digest of the file's unpacked bytes, two spaces, its "/"-rooted path).
std::string manifest_text(const PackedAssets& assets);

/// A seed and a power-of-two slot count under which every key has a slot of its own.
SlotLayout lay_out_perfect_hash(std::span<const std::string> keys);

} // namespace quillarby::desktop::packing
