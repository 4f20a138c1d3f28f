/*
 * Computes SHA-256 digests of text or an opened file with libgcrypt and compares digests as
 * hexadecimal text. Both hashing functions feed a local hash object and finish by reading it out
 * as lower-case digits. The library is set up once, before the first hash handle is opened, and
 * that one-time flag is the only state calls share.
 */
#include "sidecar/sidecar_digest.h"

#include <algorithm>
#include <array>
#include <gcrypt.h>
#include <mutex>
#include <stdexcept>

namespace quillarby::desktop::sidecar {
namespace {

constexpr std::size_t digest_text_length = 64;
constexpr std::size_t read_chunk_size = 65536;

void ensure_gcrypt_initialized() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A process that has already finished its libgcrypt setup keeps it. Otherwise the version
        // call has to come first, because it initialises the library, and the finished mark comes
        // last.
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P) == 0) {
            gcry_check_version(nullptr);
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
    });
}

/// One SHA-256 computation; the handle is closed with the object.
class Sha256 {
public:
    Sha256() {
        ensure_gcrypt_initialized();
        if (gcry_md_open(&handle_, GCRY_MD_SHA256, 0) != 0) {
            throw std::runtime_error("SHA-256 is not available");
        }
    }
    ~Sha256() { gcry_md_close(handle_); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, std::size_t size) { gcry_md_write(handle_, data, size); }

    std::string hex_digest() {
        static constexpr char digits[] = "0123456789abcdef";
        // Reading finalises the hash, so no update may follow. The returned bytes belong to the
        // handle, which is why they are turned into an own string here.
        const unsigned char* digest = gcry_md_read(handle_, GCRY_MD_SHA256);
        std::string text;
        text.reserve(digest_text_length);
        for (std::size_t i = 0; i < digest_text_length / 2; ++i) {
            // The high half of a byte comes first: 0xA7 becomes "a7".
            text.push_back(digits[digest[i] >> 4]);
            text.push_back(digits[digest[i] & 0x0F]);
        }
        return text;
    }

private:
    gcry_md_hd_t handle_ = nullptr;
};

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool is_valid_digest_text(std::string_view digest) {
    return digest.size() == digest_text_length && std::ranges::all_of(digest, is_hex_digit);
}

std::string sha256_hex(std::string_view data) {
    Sha256 hash;
    hash.update(data.data(), data.size());
    return hash.hex_digest();
}

Result<std::string> sha256_hex(ExecutableFile& file) {
    Sha256 hash;
    std::vector<std::byte> buffer(read_chunk_size);
    for (;;) {
        const Result<std::size_t> count = file.read(buffer);
        if (!count) {
            return failure(count.error());
        }
        // A count of zero is taken as the end of the file, so an empty file gives the digest of no
        // data.
        if (*count == 0) {
            return hash.hex_digest();
        }
        // Only the bytes just read are hashed; the rest of the buffer may hold data of an earlier
        // chunk.
        hash.update(buffer.data(), *count);
    }
}

bool digests_match(std::string_view expected, std::string_view actual) {
    return expected.size() == actual.size() &&
           std::ranges::equal(expected, actual, {}, ascii_lower, ascii_lower);
}

} // namespace quillarby::desktop::sidecar
