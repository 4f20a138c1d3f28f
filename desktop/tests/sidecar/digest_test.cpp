/*
 * Checks SHA-256 hashing of text and of files read piece by piece, the check of a digest's written
 * form, and the comparison of two digests. A scripted file controls how many bytes each read
 * yields and whether reading ends in an error, so the file hash can be compared with the hash of
 * the same text in memory.
 */
#include "sidecar/built_in_digest.h"
#include "sidecar/sidecar_digest.h"
#include "supervisor_fakes.h"

#include <gtest/gtest.h>

namespace quillarby::desktop::sidecar {
namespace {

/// Serves a text in small pieces, or fails after it, as a file would.
class ScriptedFile final : public ExecutableFile {
public:
    ScriptedFile(std::string content, std::size_t piece, std::optional<std::string> failure)
        : content_(std::move(content)), piece_(piece), failure_(std::move(failure)) {}
    Result<std::size_t> read(std::span<std::byte> buffer) override {
        // The failure comes only after the whole content has been delivered. Without one, the read
        // at the end yields 0, which marks the end of the file.
        if (position_ == content_.size() && failure_) {
            return desktop::failure(*failure_);
        }
        // A read is bounded by the piece size, the caller's buffer and what is left: "abc" in
        // pieces of 2 gives 2 bytes, then 1.
        const std::size_t count = std::min({piece_, buffer.size(), content_.size() - position_});
        std::memcpy(buffer.data(), content_.data() + position_, count);
        position_ += count;
        return count;
    }

private:
    std::string content_;
    std::size_t piece_;
    std::optional<std::string> failure_;
    std::size_t position_ = 0;
};

constexpr const char* empty_digest =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr const char* abc_digest =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(SidecarDigestTest, HashesKnownInputsInAnyChunking) {
    EXPECT_EQ(sha256_hex(""), empty_digest);
    EXPECT_EQ(sha256_hex("abc"), abc_digest);
    ScriptedFile in_pieces("abc", 1, std::nullopt);
    const Result<std::string> digest = sha256_hex(in_pieces);
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(digest.value(), abc_digest);

    // The content is larger than one piece, so it takes at least three reads, and more if the
    // caller's buffer is smaller than 70000 bytes.
    const std::string large(200000, 'q');
    ScriptedFile large_file(large, 70000, std::nullopt);
    EXPECT_EQ(sha256_hex(large_file).value(), sha256_hex(large));
}

TEST(SidecarDigestTest, ReportsAReadFailure) {
    // All three bytes arrive before the error, yet the result must be the error and not the digest
    // of what was read.
    ScriptedFile failing("abc", 2, "Input/output error (os error 5)");
    const Result<std::string> digest = sha256_hex(failing);
    ASSERT_FALSE(digest.has_value());
    EXPECT_EQ(digest.error(), "Input/output error (os error 5)");
}

TEST(SidecarDigestTest, AcceptsOnlySixtyFourHexDigits) {
    const std::string valid(abc_digest);
    EXPECT_TRUE(is_valid_digest_text(valid));
    EXPECT_TRUE(
        is_valid_digest_text("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
    // The first three have 0, 63 and 65 characters. The last two have the right length but start
    // with a character that is no hex digit.
    for (const std::string& invalid : {std::string(), valid.substr(1), valid + "0",
                                       "g" + valid.substr(1), " " + valid.substr(1)}) {
        EXPECT_FALSE(is_valid_digest_text(invalid)) << invalid;
    }
}

TEST(SidecarDigestTest, ComparesIgnoringLetterCase) {
    EXPECT_TRUE(digests_match("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD",
                              abc_digest));
    EXPECT_FALSE(digests_match(empty_digest, abc_digest));
}

#ifdef QUILLARBY_STAND_IN_SIDECAR
TEST(SidecarDigestTest, BuiltInDigestIsTheStandInSidecarsDigest) {
    const std::string content = testing::read_text(QUILLARBY_STAND_IN_SIDECAR);
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(built_in_sidecar_digest(), sha256_hex(content));
}
#endif

} // namespace
} // namespace quillarby::desktop::sidecar
