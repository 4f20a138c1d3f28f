// The verifier's verdicts on fixtures signed once with a throw-away key (only its public half is
// kept): the genuine package in both signature modes, and each way a package or signature can be
// wrong.
#include "base64.h"
#include "minisign.h"
#include "test_base64.h"
#include "update_fixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace quillarby::desktop::updater {
namespace {

// EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
// function that returns one. An unreadable fixture is recorded as a failure and the caller still
// gets a default key to carry on with.
MinisignPublicKey fixture_key() {
    auto key = read_minisign_public_key(fixtures::update_key_pub);
    EXPECT_TRUE(key) << key.error();
    return key.value_or(MinisignPublicKey{});
}

// Works like fixture_key(): an unreadable signature file is recorded as a failure and a default
// signature is returned. Use it only for texts that must parse, since the malformed ones call the
// reader directly.
MinisignSignature signature_of(std::string_view file_text) {
    auto signature = read_minisign_signature(file_text);
    EXPECT_TRUE(signature) << signature.error();
    return signature.value_or(MinisignSignature{});
}

// `at` must lie inside the text. Flipping the lowest bit gives a different byte whatever was
// there, for example 0x61 becomes 0x60, and the length stays the same, so only the content check
// can notice.
std::string with_changed_byte(std::string_view text, std::size_t at) {
    std::string changed(text);
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    return changed;
}

// Runs the streaming check with the package handed over in pieces of `piece` bytes.
Result<> verify_in_pieces(const MinisignPublicKey& key, const MinisignSignature& signature,
                          std::string_view package, std::size_t piece) {
    // A key and signature that do not fit together can be refused here, before any package byte is
    // handed over; that refusal is then the verdict.
    auto verifier = MinisignVerifier::begin(key, signature);
    if (!verifier) {
        return failure(verifier.error());
    }
    // `piece` must not be zero, or `at` would never advance. substr() shortens the last piece: 20
    // bytes in pieces of 7 arrive as 7, 7 and 6.
    for (std::size_t at = 0; at < package.size(); at += piece) {
        if (auto added = verifier->update(package.substr(at, piece)); !added) {
            return added;
        }
    }
    return verifier->finish();
}

struct VerdictCase {
    const char* name;
    std::string signature_file;
    std::string package;
    /// Empty: the package is genuine.
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is reported by its name
// rather than by a dump of the object.
void PrintTo(const VerdictCase& c, std::ostream* out) {
    *out << c.name;
}

// Only the second line is rebuilt; the comments and the global signature stay the other key's.
// With the id now matching, the check for another key passes, and the refusal has to come from
// verifying the signature over the trusted comment.
std::string forged_key_id(std::string_view other_key_signature) {
    // The other key's signature relabelled with the update key's id.
    const auto key = fixture_key();
    const auto text = std::string(other_key_signature);
    const auto line_start = text.find('\n') + 1;
    // The second line must end in a newline: with no match, the substr(line_end) below would throw
    // std::out_of_range.
    const auto line_end = text.find('\n', line_start);
    // If the line does not decode, the string is empty and replace() at position 2 throws, so no
    // half-made fixture reaches a test.
    auto bytes = decode_base64(text.substr(line_start, line_end - line_start)).value_or("");
    // The decoded line holds 2 algorithm bytes, 8 key id bytes and 64 signature bytes. Replacing
    // bytes 2 to 9 by as many others keeps the total at 74, so the result is still well formed.
    bytes.replace(2, 8, reinterpret_cast<const char*>(key.key_id.data()), 8);
    const std::string encoded = testing::encode_base64(bytes);
    return text.substr(0, line_start) + encoded + text.substr(line_end);
}

std::string changed_trusted_comment(std::string_view signature_file) {
    std::string text(signature_file);
    const auto at = text.find("timestamp:1700000000");
    // Both texts are 20 characters long, so only the last digit differs and the file keeps its
    // form. The global signature, which covers the trusted comment, is left alone and no longer
    // fits.
    text.replace(at, 20, "timestamp:1700000001");
    return text;
}

const std::string kPackage(fixtures::package_sh);
const std::string kPrehashed(fixtures::package_sh_minisig);
const std::string kLegacy(fixtures::package_sh_legacy_minisig);
const std::string kOtherKey(fixtures::package_sh_other_key_minisig);

// The changed bytes sit at the start, middle and end, and the missing and added byte change the
// length, so no part of the package can go unchecked unnoticed. The last three cases pair a bad
// signature with the genuine package, so only the signature can cause the refusal.
std::vector<VerdictCase> verdict_cases() {
    return {
        {"genuine, pre-hashed", kPrehashed, kPackage, ""},
        {"genuine, legacy", kLegacy, kPackage, ""},
        {"first byte changed, pre-hashed", kPrehashed, with_changed_byte(kPackage, 0),
         "The update package does not match its signature."},
        {"last byte changed, pre-hashed", kPrehashed,
         with_changed_byte(kPackage, kPackage.size() - 1),
         "The update package does not match its signature."},
        {"a byte changed, legacy", kLegacy, with_changed_byte(kPackage, kPackage.size() / 2),
         "The update package does not match its signature."},
        {"a byte missing", kPrehashed, kPackage.substr(0, kPackage.size() - 1),
         "The update package does not match its signature."},
        {"a byte added", kPrehashed, kPackage + "\n",
         "The update package does not match its signature."},
        {"another key's signature", kOtherKey, kPackage,
         "The update signature was made with another key."},
        {"another key's signature under our key id", forged_key_id(kOtherKey), kPackage,
         "The update signature's trusted comment does not match its signature."},
        {"trusted comment changed", changed_trusted_comment(kPrehashed), kPackage,
         "The update signature's trusted comment does not match its signature."},
    };
}

class MinisignVerdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(MinisignVerdicts, WholeAndInPiecesAgree) {
    const auto& c = GetParam();
    const auto key = fixture_key();
    const auto signature = signature_of(c.signature_file);
    const std::string expected = c.error;
    // One more than the size hands the package over in a single update; 1 and 7 split it. As 7
    // does not divide 128, the block size of the BLAKE2b hash behind pre-hashed signatures, pieces
    // of a longer package also straddle block borders.
    for (std::size_t piece : {c.package.size() + 1, std::size_t{1}, std::size_t{7}}) {
        const auto verdict = verify_in_pieces(key, signature, c.package, piece);
        EXPECT_EQ(verdict ? std::string() : verdict.error(), expected) << "pieces of " << piece;
    }
    // The one-call form must give the same verdict, down to the error text, as the streaming one.
    const auto whole = verify_minisign(key, signature, c.package);
    EXPECT_EQ(whole ? std::string() : whole.error(), expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MinisignVerdicts, ::testing::ValuesIn(verdict_cases()));

// The trusted comment is read without its line prefix and with its tabs kept. Its file and version
// fields are what the release check later compares with the manifest.
TEST(MinisignVerifier, ReadsTheSignatureModesAndTrustedComment) {
    EXPECT_EQ(signature_of(kPrehashed).algorithm, SignatureAlgorithm::prehashed);
    EXPECT_EQ(signature_of(kLegacy).algorithm, SignatureAlgorithm::legacy);
    EXPECT_EQ(signature_of(kPrehashed).trusted_comment,
              "timestamp:1700000000\tfile:package.sh\tversion:0.1.8-beta.1");
}

// A legacy signature covers the package itself rather than its hash, which is why this mode has a
// size limit. The limit is set one byte below the package's size, so the genuine package is just
// too large.
TEST(MinisignVerifier, RefusesALegacyPackageBeyondItsLimit) {
    auto verifier =
        MinisignVerifier::begin(fixture_key(), signature_of(kLegacy), kPackage.size() - 1);
    ASSERT_TRUE(verifier) << verifier.error();
    EXPECT_FALSE(verifier->update(kPackage));
    // The failed update is deliberately followed by finish(): a caller that overlooks the first
    // refusal must still not get a good verdict.
    const auto verdict = verifier->finish();
    ASSERT_FALSE(verdict);
    EXPECT_EQ(verdict.error(), "The update package is too large for its legacy signature.");
}

// Once finish() has answered, even with success, the verifier accepts neither more bytes nor
// another finish(). Otherwise bytes could be added after a good verdict.
TEST(MinisignVerifier, GivesOneVerdictOnly) {
    auto verifier = MinisignVerifier::begin(fixture_key(), signature_of(kPrehashed));
    ASSERT_TRUE(verifier);
    ASSERT_TRUE(verifier->update(kPackage));
    ASSERT_TRUE(verifier->finish());
    EXPECT_FALSE(verifier->update("more"));
    EXPECT_FALSE(verifier->finish());
}

struct MalformedCase {
    const char* name;
    std::string text;
};

void PrintTo(const MalformedCase& c, std::ostream* out) {
    *out << c.name;
}

// `index` counts from 0 and the text needs at least that many newlines. For "a\nbc\n" and 1, start
// is 2 and the next newline is at 4, giving "bc". A last line without a newline also works,
// because substr() cuts the oversized count at the end.
std::string line_of(std::string_view text, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        start = text.find('\n', start) + 1;
    }
    return std::string(text.substr(start, text.find('\n', start) - start));
}

class MalformedSignatures : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedSignatures, AreRefused) {
    const auto signature = read_minisign_signature(GetParam().text);
    ASSERT_FALSE(signature);
    EXPECT_EQ(signature.error(), "The update signature is not a minisign signature.");
}

// Each text breaks one rule of the form. "three lines" searches from size - 2 to pass over the
// final newline and cut off the fourth line. Cutting to 96 characters leaves valid base64 of 72
// bytes instead of 74, so the length must be checked too. Replacing the first two characters
// changes 12 bits, all within the two algorithm bytes. Dropping four characters from the global
// signature takes 3 bytes off it.
INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedSignatures,
    ::testing::Values(
        MalformedCase{"empty", ""},
        MalformedCase{"three lines",
                      kPrehashed.substr(0, kPrehashed.rfind('\n', kPrehashed.size() - 2))},
        MalformedCase{"no untrusted comment",
                      "comment\n" + kPrehashed.substr(kPrehashed.find('\n') + 1)},
        MalformedCase{"signature line garbled",
                      line_of(kPrehashed, 0) + "\n" + "RUR!" + line_of(kPrehashed, 1).substr(4) +
                          "\n" + line_of(kPrehashed, 2) + "\n" + line_of(kPrehashed, 3) + "\n"},
        MalformedCase{"signature line cut short",
                      line_of(kPrehashed, 0) + "\n" + line_of(kPrehashed, 1).substr(0, 96) + "\n" +
                          line_of(kPrehashed, 2) + "\n" + line_of(kPrehashed, 3) + "\n"},
        MalformedCase{"unknown algorithm",
                      line_of(kPrehashed, 0) + "\n" + "RX" + line_of(kPrehashed, 1).substr(2) +
                          "\n" + line_of(kPrehashed, 2) + "\n" + line_of(kPrehashed, 3) + "\n"},
        MalformedCase{"no trusted comment", line_of(kPrehashed, 0) + "\n" + line_of(kPrehashed, 1) +
                                                "\ncomment: x\n" + line_of(kPrehashed, 3) + "\n"},
        MalformedCase{"global signature garbled", line_of(kPrehashed, 0) +
                                                      "\n" + line_of(kPrehashed, 1) + "\n" +
                                                      line_of(kPrehashed, 2) + "\n" +
                                                      line_of(kPrehashed, 3).substr(4) + "\n"}));

TEST(MinisignPublicKeys, ReadsTheKeyLineWithOrWithoutItsComment) {
    const auto with_comment = read_minisign_public_key(fixtures::update_key_pub);
    const auto bare = read_minisign_public_key(line_of(fixtures::update_key_pub, 1));
    // The same two lines with Windows line ends; the carriage return must not become part of the
    // key text.
    const auto crlf = read_minisign_public_key(line_of(fixtures::update_key_pub, 0) + "\r\n" +
                                               line_of(fixtures::update_key_pub, 1) + "\r\n");
    ASSERT_TRUE(with_comment);
    ASSERT_TRUE(bare);
    ASSERT_TRUE(crlf);
    EXPECT_EQ(bare->key, with_comment->key);
    EXPECT_EQ(crlf->key_id, with_comment->key_id);
}

TEST(MinisignPublicKeys, RefusesWhatIsNotAKey) {
    const std::string key_line = line_of(fixtures::update_key_pub, 1);
    // A key line carries 42 bytes in 56 characters, so 40 characters decode to only 30 bytes. The
    // other texts are nothing at all, a changed algorithm, two key lines with no comment, and a
    // signature file in place of a key.
    for (const std::string& text :
         {std::string(), key_line.substr(0, 40), "RX" + key_line.substr(2),
          key_line + "\n" + key_line, std::string(fixtures::package_sh_minisig)}) {
        EXPECT_FALSE(read_minisign_public_key(text)) << text;
    }
}

} // namespace
} // namespace quillarby::desktop::updater
