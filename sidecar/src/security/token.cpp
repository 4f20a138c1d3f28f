/*
 * Makes random tokens as URL-safe text and compares texts in constant time, both through OpenSSL.
 * The raw bytes of a token are wiped once they are encoded, so only the returned text remains.
 */
#include "security/token.h"

#include <array>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace quillarby::sidecar {

std::string base64url_encode(std::span<const unsigned char> bytes) {
    if (bytes.empty()) {
        return {};
    }
    // Four characters for each started group of three bytes, plus the zero byte EVP_EncodeBlock
    // appends: 32 bytes need 4 * 11 + 1 = 45. The resize leaves 44, and dropping the single "="
    // leaves 43.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    while (!out.empty() && out.back() == '=') {
        out.pop_back();
    }
    for (char& c : out) {
        if (c == '+') {
            c = '-';
        } else if (c == '/') {
            c = '_';
        }
    }
    return out;
}

std::string base64url_encode(std::string_view text) {
    return base64url_encode(
        std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

std::string generate_token() {
    std::array<unsigned char, kTokenBytes> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("the cryptographic random source failed");
    }
    std::string token = base64url_encode(bytes);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return token;
}

bool constant_time_equals(std::string_view a, std::string_view b) {
    // The length is not secret (every token has the same length); the content is.
    if (a.size() != b.size()) {
        return false;
    }
    // Unlike memcmp, CRYPTO_memcmp does not stop at the first difference. Two empty texts are
    // equal without it.
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace quillarby::sidecar
