// Test tool: makes a throw-away minisign key pair in memory, signs files with it and writes
// only public material: the public-key file and the signature files. The secret half is never
// written and is gone when the tool ends.
//
//   minisign_fixture_signer [--release VERSION [--other-release OTHER]] KEY_OUT FILE...
//     KEY_OUT                     the public-key file
//     FILE.minisig                pre-hashed signature (BLAKE2b-512)
//     FILE.legacy.minisig         legacy signature (the file itself)
//     FILE.other-key.minisig      pre-hashed signature by a second throw-away key
//     FILE.other-release.minisig  pre-hashed signature whose trusted comment names OTHER
//   minisign_fixture_signer --prehashed-only KEY_OUT FILE...   only FILE.minisig
//
// The trusted comment is "timestamp:1700000000", a tab and "file:" with the file's name, and
// with --release a tab and "version:" with the release it was signed for, as releases are signed.

#include "gcrypt_handles.h"
#include "test_base64.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using quillarby::desktop::updater::Digest;
using quillarby::desktop::updater::Sexp;

std::string base64(std::string_view bytes) {
    return quillarby::desktop::updater::testing::encode_base64(bytes);
}

// Finds the list that begins with the given name and returns its first value. The bytes may
// contain zeros and belong to the token, so they are copied by length before the token is
// released.
std::string token_bytes(gcry_sexp_t from, const char* name) {
    const Sexp token(gcry_sexp_find_token(from, name, 0));
    if (!token) {
        throw std::runtime_error(std::string("no ") + name + " in the key or signature");
    }
    std::size_t length = 0;
    const char* data = gcry_sexp_nth_data(token.get(), 1, &length);
    return std::string(data, length);
}

// public_key and key_id hold raw bytes, not base64. The key id is random and goes into both the
// public-key line and the signature lines, which lets a verifier match them.
struct KeyPair {
    Sexp secret;
    std::string public_key;
    std::string key_id;
};

KeyPair make_key_pair() {
    gcry_sexp_t raw = nullptr;
    gcry_sexp_build(&raw, nullptr, "(genkey (ecc (curve Ed25519) (flags eddsa)))");
    // Takes ownership of the parameters before gcry_pk_genkey stores its result in the same raw
    // variable; otherwise the first expression would leak.
    const Sexp parameters(raw);
    if (gcry_pk_genkey(&raw, parameters.get()) != 0) {
        throw std::runtime_error("cannot make a key pair");
    }
    const Sexp pair(raw);
    KeyPair keys;
    keys.secret.reset(gcry_sexp_find_token(pair.get(), "private-key", 0));
    const Sexp public_part(gcry_sexp_find_token(pair.get(), "public-key", 0));
    keys.public_key = token_bytes(public_part.get(), "q");
    keys.key_id.resize(8);
    gcry_randomize(keys.key_id.data(), keys.key_id.size(), GCRY_STRONG_RANDOM);
    return keys;
}

std::string sign(const KeyPair& keys, std::string_view message) {
    gcry_sexp_t raw = nullptr;
    // %b takes an int length and a pointer, so the message may contain zero bytes but must not
    // exceed INT_MAX bytes. That matters for the legacy form, which signs the whole file.
    gcry_sexp_build(&raw, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                    static_cast<int>(message.size()), message.data());
    const Sexp data(raw);
    if (gcry_pk_sign(&raw, data.get(), keys.secret.get()) != 0) {
        throw std::runtime_error("cannot sign");
    }
    const Sexp signature(raw);
    // An Ed25519 signature is r followed by s, 32 bytes each, 64 in all.
    return token_bytes(signature.get(), "r") + token_bytes(signature.get(), "s");
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Tests the input and not the string stream: an empty file makes the insertion set failbit on
    // bytes, yet it is a valid file and yields an empty string.
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return bytes.str();
}

std::string blake2b_512(const std::string& path) {
    gcry_md_hd_t raw = nullptr;
    gcry_md_open(&raw, GCRY_MD_BLAKE2B_512, 0);
    const Digest digest(raw);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    // The last read usually comes up short and fails, but its bytes still count, hence the
    // gcount() test. A file of 1500000 bytes is hashed as 1048576 and then 451424 bytes; the next
    // read gets 0 and ends the loop.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        gcry_md_write(digest.get(), buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    // The result lies inside the digest handle, so its 64 bytes (512 bits) are copied before the
    // handle closes.
    return std::string(reinterpret_cast<const char*>(gcry_md_read(digest.get(), 0)), 64);
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

// signed_bytes must agree with prehashed: the BLAKE2b-512 digest for true, the file's contents for
// false. Nothing here checks this.
std::string signature_text(const KeyPair& keys, const std::string& file_name,
                           const std::string& release, bool prehashed,
                           const std::string& signed_bytes) {
    const std::string signature = sign(keys, signed_bytes);
    std::string trusted = "timestamp:1700000000\tfile:" + file_name;
    if (!release.empty()) {
        trusted += "\tversion:" + release;
    }
    // The second signature covers the raw first signature and the trusted comment, without the
    // "trusted comment: " label. Changing the file name or version in the comment therefore breaks
    // it.
    const std::string global = sign(keys, signature + trusted);
    std::string signature_line = prehashed ? "ED" : "Ed";
    // 2 + 8 + 64 = 74 bytes, which become 100 base64 characters.
    signature_line.append(keys.key_id).append(signature);
    std::string text = "untrusted comment: signature from a throw-away test key\n";
    text.append(base64(signature_line)).append("\ntrusted comment: ").append(trusted);
    text.append("\n").append(base64(global)).append("\n");
    return text;
}

} // namespace

int main(int argc, char** argv) {
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        bool prehashed_only = false;
        std::string release;
        std::string other_release;
        // Options have to come first; the first argument without "--" is taken as KEY_OUT.
        while (!args.empty() && args.front().starts_with("--")) {
            const std::string option = args.front();
            args.erase(args.begin());
            if (option == "--prehashed-only") {
                prehashed_only = true;
            } else if ((option == "--release" || option == "--other-release") && !args.empty()) {
                (option == "--release" ? release : other_release) = args.front();
                args.erase(args.begin());
            } else {
                // An unknown option, or a release option with no value after it, empties the list
                // so that the size check below prints the usage and returns 2.
                args.clear();
                break;
            }
        }
        // At least KEY_OUT and one FILE are needed. gcrypt_ready() has to succeed before the first
        // key is made, and its failure also ends here.
        if (args.size() < 2 || !quillarby::desktop::updater::gcrypt_ready()) {
            std::cerr << "usage: minisign_fixture_signer [--prehashed-only] [--release VERSION "
                         "[--other-release OTHER]] KEY_OUT FILE...\n";
            return 2;
        }
        const KeyPair keys = make_key_pair();
        std::string key_line = "Ed";
        key_line.append(keys.key_id).append(keys.public_key);
        write_text(args[0], "untrusted comment: throw-away test key\n" + base64(key_line) + "\n");
        // Stays empty with --prehashed-only, so it may be used only where that option is ruled
        // out, as in the loop below.
        const KeyPair other = prehashed_only ? KeyPair{} : make_key_pair();
        for (std::size_t i = 1; i < args.size(); ++i) {
            const std::string& path = args[i];
            // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path
            // is the name; "out/package.sh" gives "package.sh".
            const std::string name = path.substr(path.find_last_of('/') + 1);
            const std::string digest = blake2b_512(path);
            write_text(path + ".minisig", signature_text(keys, name, release, true, digest));
            if (!prehashed_only) {
                write_text(path + ".legacy.minisig",
                           signature_text(keys, name, release, false, read_file(path)));
                // The second public key is never written, so this well-formed signature cannot be
                // verified with KEY_OUT.
                write_text(path + ".other-key.minisig",
                           signature_text(other, name, release, true, digest));
            }
            if (!prehashed_only && !other_release.empty()) {
                // Same key and same digest as FILE.minisig; the version in the trusted comment
                // differs. Both signatures verify, so only a comparison of the release can refuse
                // it.
                write_text(path + ".other-release.minisig",
                           signature_text(keys, name, other_release, true, digest));
            }
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "minisign_fixture_signer: " << error.what() << "\n";
        return 1;
    }
}
