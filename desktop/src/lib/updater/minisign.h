#pragma once
// Minisign public keys and signatures, and their check on libgcrypt (Ed25519; BLAKE2b-512 for
// pre-hashed signatures). One source for every build of the program.
//
// A public-key file is an "untrusted comment:" line and the base64 of "Ed", the 8-byte key id
// and the 32-byte key. A signature file is an "untrusted comment:" line, the base64 of the
// algorithm ("ED" pre-hashed, "Ed" legacy), the key id and the 64-byte signature, a
// "trusted comment:" line, and the base64 of the global signature over the signature and the
// trusted comment's text.

#include "result.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quillarby::desktop::updater {

using MinisignKeyId = std::array<unsigned char, 8>;
using Ed25519PublicKey = std::array<unsigned char, 32>;
using Ed25519Signature = std::array<unsigned char, 64>;

struct MinisignPublicKey {
    MinisignKeyId key_id{};
    Ed25519PublicKey key{};
};

enum class SignatureAlgorithm {
    /// "ED": the signature covers the BLAKE2b-512 digest of the file.
    prehashed,
    /// "Ed": the signature covers the file itself.
    legacy,
};

struct MinisignSignature {
    SignatureAlgorithm algorithm = SignatureAlgorithm::prehashed;
    MinisignKeyId key_id{};
    Ed25519Signature signature{};
    std::string trusted_comment;
    Ed25519Signature global_signature{};
};

/// Largest file a legacy signature is checked for: its check needs the whole file at once.
inline constexpr std::size_t kLegacySignedLimit = 64 * 1024 * 1024;

/// Reads a public-key file (the comment line is optional).
Result<MinisignPublicKey> read_minisign_public_key(std::string_view file_text);

/// Reads a signature file.
Result<MinisignSignature> read_minisign_signature(std::string_view file_text);

/// Checks a file against a signature as its bytes arrive: `begin` refuses another key's
/// signature and a global signature that does not hold; `update` takes the bytes in order;
/// `finish` gives the verdict on the whole file. Not copyable; movable.
class MinisignVerifier {
public:
    static Result<MinisignVerifier> begin(const MinisignPublicKey& key,
                                          const MinisignSignature& signature,
                                          std::size_t legacy_limit = kLegacySignedLimit);
    MinisignVerifier(MinisignVerifier&&) noexcept;
    MinisignVerifier& operator=(MinisignVerifier&&) noexcept;
    ~MinisignVerifier();

    Result<> update(std::string_view bytes);
    /// Success only when the bytes given so far are exactly the signed file.
    Result<> finish();

private:
    struct State;
    explicit MinisignVerifier(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

/// The whole check of one file held in memory.
Result<> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                         std::string_view file);

/// Ed25519 check of `message` (libgcrypt); true when the signature holds.
bool ed25519_verify(const Ed25519PublicKey& key, const Ed25519Signature& signature,
                    std::string_view message);

} // namespace quillarby::desktop::updater
