/*
 * Turns a built web folder into the in-memory content of an asset table. pack_dist_folder lists
 * the files, sorts them by path, reads each one once and derives the brotli stream, the size and
 * the digests from those same bytes. The two hash layouts come last because their slots hold
 * indices into the file and page lists, so neither list may be reordered afterwards. Failed checks
 * on files, encoder and digests surface as PackingError.
 */
#include "asset_packing.h"

#include "assets/asset_key_hash.h"

#include <algorithm>
#include <brotli/encode.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <openssl/evp.h>
#include <string_view>

namespace quillarby::desktop::packing {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw PackingError("cannot open " + file.string());
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw PackingError("cannot read " + file.string());
    }
    return bytes;
}

struct EncoderDeleter {
    void operator()(BrotliEncoderState* state) const noexcept {
        BrotliEncoderDestroyInstance(state);
    }
};

// The search starts at 1 to step over the leading slash: "/index.html" has no further slash and
// counts, while "/docs/a.html" has one at index 5 and does not.
bool is_page(const std::string& path) {
    return path.ends_with(".html") && path.find('/', 1) == std::string::npos;
}

} // namespace

std::vector<std::uint8_t> brotli_pack(std::span<const std::uint8_t> bytes, int quality) {
    // The streaming encoder declares the configured window for every input, the empty one too.
    const std::unique_ptr<BrotliEncoderState, EncoderDeleter> encoder(
        BrotliEncoderCreateInstance(nullptr, nullptr, nullptr));
    if (!encoder ||
        !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_QUALITY,
                                   static_cast<std::uint32_t>(quality)) ||
        !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LGWIN, window_bits) ||
        !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_SIZE_HINT,
                                   static_cast<std::uint32_t>(bytes.size()))) {
        throw PackingError("cannot set up the brotli encoder");
    }
    // Sized for the worst case plus some slack, so that a single call can take all the input and
    // write the whole stream.
    std::vector<std::uint8_t> packed(BrotliEncoderMaxCompressedSize(bytes.size()) + 64);
    std::size_t available_in = bytes.size();
    const std::uint8_t* next_in = bytes.data();
    std::size_t available_out = packed.size();
    std::uint8_t* next_out = packed.data();
    // FINISH both feeds the input and closes the stream. A successful return alone does not prove
    // that all output fitted, hence the second check, without which a truncated stream could be
    // returned.
    if (!BrotliEncoderCompressStream(encoder.get(), BROTLI_OPERATION_FINISH, &available_in,
                                     &next_in, &available_out, &next_out, nullptr) ||
        !BrotliEncoderIsFinished(encoder.get())) {
        throw PackingError("brotli compression failed");
    }
    // available_out now counts the unused tail: a 164-byte buffer with 124 bytes left holds a
    // 40-byte stream.
    packed.resize(packed.size() - available_out);
    return packed;
}

std::string sha256_hash_source(std::span<const std::uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &digest_size, EVP_sha256(), nullptr) != 1) {
        throw PackingError("SHA-256 failed");
    }
    // For the 32 digest bytes this is 4 * (34 / 3) + 1 = 45: 44 base64 characters and the NUL that
    // EVP_EncodeBlock appends. Its return value leaves the NUL out, so the resize below drops it.
    std::string base64(4 * ((digest_size + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), digest,
                                        static_cast<int>(digest_size));
    base64.resize(static_cast<std::size_t>(written));
    return "'sha256-" + base64 + "'";
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &digest_size, EVP_sha256(), nullptr) != 1) {
        throw PackingError("SHA-256 failed");
    }
    constexpr std::string_view hex_digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < digest_size; ++i) {
        // High half first, so the byte 0xA7 becomes "a7".
        hex += hex_digits[digest[i] >> 4];
        hex += hex_digits[digest[i] & 0x0F];
    }
    return hex;
}

std::string manifest_text(const PackedAssets& assets) {
    std::string text;
    for (const PackedFile& file : assets.files) {
        text += file.sha256_hex + "  " + file.path + "\n";
    }
    return text;
}

// Tries seeds in ascending order at each size and doubles the table only when all 65536 have
// failed, so the same keys give the same layout. Five keys start at 8 slots; no keys give seed 0
// and one empty slot. The keys must be distinct: two equal ones share a slot under every seed, and
// no layout would ever be accepted.
SlotLayout lay_out_perfect_hash(std::span<const std::string> keys) {
    constexpr std::uint64_t seeds_per_size = 1u << 16;
    std::size_t slot_count = 1;
    while (slot_count < keys.size()) {
        slot_count *= 2;
    }
    for (;; slot_count *= 2) {
        std::vector<std::optional<std::size_t>> slots(slot_count);
        for (std::uint64_t seed = 0; seed < seeds_per_size; ++seed) {
            // The vector is reused between seeds, so entries left by the previous attempt must go
            // first.
            std::fill(slots.begin(), slots.end(), std::nullopt);
            bool distinct = true;
            for (std::size_t i = 0; i < keys.size() && distinct; ++i) {
                auto& slot = slots[asset_key_slot(keys[i], seed, slot_count)];
                distinct = !slot.has_value();
                // On a collision this overwrites the earlier index, which does no harm: the
                // attempt is abandoned and the slots are cleared for the next seed.
                slot = i;
            }
            if (distinct) {
                return {seed, std::move(slots)};
            }
        }
    }
}

PackedAssets pack_dist_folder(const fs::path& dist, int quality) {
    // Checked before the walk so that a missing folder gives this message instead of the directory
    // iterator's own exception.
    if (!fs::is_regular_file(dist / "index.html")) {
        throw PackingError((dist / "index.html").string() +
                           " is missing: run `npm run build` in web/ before building the "
                           "desktop program");
    }
    std::vector<std::pair<std::string, fs::path>> sources;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (entry.is_regular_file()) {
            // generic_string uses "/" on every platform, so a nested script becomes
            // "/assets/app.js" on Windows too.
            sources.emplace_back("/" + entry.path().lexically_relative(dist).generic_string(),
                                 entry.path());
        }
    }
    // Directory iteration has no specified order. Sorting makes the output repeatable and gives
    // the files, script digests and pages their ascending path order.
    std::sort(sources.begin(), sources.end());

    PackedAssets assets;
    for (const auto& [path, file] : sources) {
        const std::vector<std::uint8_t> bytes = read_file(file);
        if (path.ends_with(".js")) {
            // Hashed before packing, because a browser compares a script-src hash with the decoded
            // script.
            assets.script_digests.push_back(sha256_hash_source(bytes));
        }
        if (is_page(path)) {
            assets.pages.push_back(path);
        }
        assets.files.push_back(
            {path, brotli_pack(bytes, quality), bytes.size(), sha256_hex(bytes)});
    }
    // Copied in the order of assets.files, so that index i in a slot of the layout means files[i].
    std::vector<std::string> paths;
    for (const PackedFile& file : assets.files) {
        paths.push_back(file.path);
    }
    assets.file_layout = lay_out_perfect_hash(paths);
    assets.page_layout = lay_out_perfect_hash(assets.pages);
    return assets;
}

} // namespace quillarby::desktop::packing
