/*
 * Reads minisign key and signature texts and checks a file against them with Ed25519. The readers
 * produce fixed-size values; MinisignVerifier::begin then checks the key id and the trusted
 * comment before any file bytes are taken, update takes the file in pieces, and finish gives the
 * verdict once. A prehashed signature covers the file's BLAKE2b-512 digest, so pieces are hashed
 * as they come; a legacy one covers the file itself, so they are gathered in memory up to a limit.
 * Only a successful finish says that the file matches.
 */
#include "minisign.h"

#include "base64.h"
#include "gcrypt_handles.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace quillarby::desktop::updater {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// The file's lines without their "\n" or "\r\n"; a final line break is optional.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // Without a "\n", `end` is npos and substr takes all that is left.
        auto line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // Empty lines are kept, so a stray blank line changes the count the readers check and the
        // text is refused.
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Copies N bytes without looking at the length of `bytes`, so callers must have checked the
// decoded size first.
template <std::size_t N> void copy_into(std::array<unsigned char, N>& out, std::string_view bytes) {
    std::memcpy(out.data(), bytes.data(), N);
}

// The decoded second line of a signature file: 2 algorithm bytes, 8 key id bytes and 64 signature
// bytes, 74 in all.
struct SignatureLine {
    SignatureAlgorithm algorithm;
    MinisignKeyId key_id;
    Ed25519Signature signature;
};

std::optional<SignatureLine> read_signature_line(std::string_view line) {
    const auto bytes = decode_base64(line);
    if (!bytes || bytes->size() != 2 + 8 + 64) {
        return std::nullopt;
    }
    SignatureLine out{};
    const auto algorithm = std::string_view(*bytes).substr(0, 2);
    // Only the case of the second letter differs: "ED" is a signature over the digest, "Ed" one
    // over the file itself.
    if (algorithm == "ED") {
        out.algorithm = SignatureAlgorithm::prehashed;
    } else if (algorithm == "Ed") {
        out.algorithm = SignatureAlgorithm::legacy;
    } else {
        return std::nullopt;
    }
    copy_into(out.key_id, std::string_view(*bytes).substr(2, 8));
    copy_into(out.signature, std::string_view(*bytes).substr(10, 64));
    return out;
}

Result<Digest> open_blake2b() {
    if (!gcrypt_ready()) {
        return failure("The signature library could not be prepared.");
    }
    gcry_md_hd_t handle = nullptr;
    if (gcry_md_open(&handle, GCRY_MD_BLAKE2B_512, 0) != 0) {
        return failure("The signature library has no BLAKE2b-512.");
    }
    // The Digest takes ownership of the handle and closes it when it is destroyed.
    return Digest(handle);
}

} // namespace

Result<MinisignPublicKey> read_minisign_public_key(std::string_view file_text) {
    auto lines = lines_of(file_text);
    // The comment line is optional for a key, so a bare base64 line is read as well.
    if (!lines.empty() && lines.front().starts_with(kUntrustedPrefix)) {
        lines.erase(lines.begin());
    }
    if (lines.size() != 1) {
        return failure("The update key is not a minisign public key.");
    }
    const auto bytes = decode_base64(lines.front());
    // The 42 bytes are the algorithm, the key id and the key. A key is marked "Ed" even when it
    // checks prehashed signatures; "ED" occurs only in signatures.
    if (!bytes || bytes->size() != 2 + 8 + 32 || bytes->substr(0, 2) != "Ed") {
        return failure("The update key is not a minisign public key.");
    }
    MinisignPublicKey key;
    copy_into(key.key_id, std::string_view(*bytes).substr(2, 8));
    copy_into(key.key, std::string_view(*bytes).substr(10, 32));
    return key;
}

Result<MinisignSignature> read_minisign_signature(std::string_view file_text) {
    const auto lines = lines_of(file_text);
    constexpr std::string_view malformed = "The update signature is not a minisign signature.";
    // The order is fixed: untrusted comment, signature line, trusted comment, global signature.
    // Both comment lines are required here, unlike in a key.
    if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) ||
        !lines[2].starts_with(kTrustedPrefix)) {
        return failure(std::string(malformed));
    }
    const auto signature_line = read_signature_line(lines[1]);
    const auto global = decode_base64(lines[3]);
    if (!signature_line || !global || global->size() != 64) {
        return failure(std::string(malformed));
    }
    MinisignSignature signature;
    signature.algorithm = signature_line->algorithm;
    signature.key_id = signature_line->key_id;
    signature.signature = signature_line->signature;
    // The prefix and its space are cut off because the global signature covers only the text after
    // them.
    signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
    copy_into(signature.global_signature, *global);
    return signature;
}

// Builds libgcrypt expressions for the key, the signature and the message; a failure to build one
// counts as a failed check. Each finished expression goes into a Sexp at once, so `raw` can be
// reused and the early returns leak nothing.
bool ed25519_verify(const Ed25519PublicKey& key, const Ed25519Signature& signature,
                    std::string_view message) {
    if (!gcrypt_ready()) {
        return false;
    }
    gcry_sexp_t raw = nullptr;
    if (gcry_sexp_build(&raw, nullptr, "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                        static_cast<int>(key.size()), key.data()) != 0) {
        return false;
    }
    const Sexp public_key(raw);
    // The first 32 signature bytes are R and the last 32 are S.
    if (gcry_sexp_build(&raw, nullptr, "(sig-val (eddsa (r %b) (s %b)))", 32, signature.data(), 32,
                        signature.data() + 32) != 0) {
        return false;
    }
    const Sexp signature_value(raw);
    // The message is passed unhashed, since Ed25519 applies SHA-512 itself as part of the scheme.
    if (gcry_sexp_build(&raw, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                        static_cast<int>(message.size()), message.data()) != 0) {
        return false;
    }
    const Sexp data(raw);
    return gcry_pk_verify(signature_value.get(), data.get(), public_key.get()) == 0;
}

// The algorithm decides which fields are in use: `digest` is open only for a prehashed signature,
// while `legacy_limit` and `legacy_file` matter only for a legacy one.
struct MinisignVerifier::State {
    Ed25519PublicKey key{};
    Ed25519Signature signature{};
    SignatureAlgorithm algorithm = SignatureAlgorithm::prehashed;
    std::size_t legacy_limit = 0;
    Digest digest;
    /// The legacy signature's file, kept whole.
    std::string legacy_file;
    bool too_large = false;
    bool finished = false;
};

// These members are defined after State because destroying it needs the complete type. Moving a
// verifier leaves the source without a state, so update and finish must not be called on it.
MinisignVerifier::MinisignVerifier(std::unique_ptr<State> state) : state_(std::move(state)) {}
MinisignVerifier::MinisignVerifier(MinisignVerifier&&) noexcept = default;
MinisignVerifier& MinisignVerifier::operator=(MinisignVerifier&&) noexcept = default;
MinisignVerifier::~MinisignVerifier() = default;

Result<MinisignVerifier> MinisignVerifier::begin(const MinisignPublicKey& key,
                                                 const MinisignSignature& signature,
                                                 std::size_t legacy_limit) {
    // Without this comparison, a signature by another key would fail below with the message about
    // the trusted comment.
    if (signature.key_id != key.key_id) {
        return failure("The update signature was made with another key.");
    }
    // The global signature covers the 64 signature bytes followed directly by the trusted comment,
    // which ties that comment to this signature. The order and the lack of a separator must stay.
    std::string signed_comment(reinterpret_cast<const char*>(signature.signature.data()),
                               signature.signature.size());
    signed_comment += signature.trusted_comment;
    if (!ed25519_verify(key.key, signature.global_signature, signed_comment)) {
        return failure("The update signature's trusted comment does not match its signature.");
    }
    auto state = std::make_unique<State>();
    state->key = key.key;
    state->signature = signature.signature;
    state->algorithm = signature.algorithm;
    state->legacy_limit = legacy_limit;
    if (signature.algorithm == SignatureAlgorithm::prehashed) {
        auto digest = open_blake2b();
        if (!digest) {
            return failure(digest.error());
        }
        state->digest = std::move(*digest);
    }
    return MinisignVerifier(std::move(state));
}

// Pieces must arrive in file order, and their sizes do not affect the result. A refused piece does
// not end the verifier, but finish will then fail.
Result<> MinisignVerifier::update(std::string_view bytes) {
    if (state_->finished) {
        return failure("The signature check has already ended.");
    }
    if (state_->algorithm == SignatureAlgorithm::prehashed) {
        gcry_md_write(state_->digest.get(), bytes.data(), bytes.size());
        return {};
    }
    // The kept file never exceeds the limit, so this subtraction cannot wrap, whereas a sum might.
    // With a limit of 100 and 60 bytes kept, 40 more fit and 41 are refused.
    if (bytes.size() > state_->legacy_limit - state_->legacy_file.size()) {
        // The flag must outlive the cleared buffer: a later, smaller piece could be appended
        // again, and the flag keeps finish from checking such an incomplete file.
        state_->too_large = true;
        state_->legacy_file.clear();
        return failure("The update package is too large for its legacy signature.");
    }
    state_->legacy_file.append(bytes);
    return {};
}

Result<> MinisignVerifier::finish() {
    if (state_->finished) {
        return failure("The signature check has already ended.");
    }
    // Set before the outcome is known, so a failed check also ends the verifier and cannot be
    // retried.
    state_->finished = true;
    if (state_->too_large) {
        return failure("The update package is too large for its legacy signature.");
    }
    bool holds = false;
    if (state_->algorithm == SignatureAlgorithm::prehashed) {
        // gcry_md_read finalises the hash and returns memory that belongs to the handle, so the 64
        // bytes are used while the state still holds it.
        const unsigned char* digest = gcry_md_read(state_->digest.get(), GCRY_MD_BLAKE2B_512);
        holds = digest != nullptr &&
                ed25519_verify(state_->key, state_->signature,
                               std::string_view(reinterpret_cast<const char*>(digest), 64));
    } else {
        holds = ed25519_verify(state_->key, state_->signature, state_->legacy_file);
        // Swapping with an empty string gives the file's memory back, which clear need not do.
        std::string().swap(state_->legacy_file);
    }
    if (!holds) {
        return failure("The update package does not match its signature.");
    }
    return {};
}

Result<> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                         std::string_view file) {
    // The file's own size is the limit, so a legacy file passed in one piece fits exactly.
    auto verifier = MinisignVerifier::begin(key, signature, file.size());
    if (!verifier) {
        return failure(verifier.error());
    }
    if (auto added = verifier->update(file); !added) {
        return added;
    }
    return verifier->finish();
}

} // namespace quillarby::desktop::updater
