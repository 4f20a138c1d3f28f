// The header block that web views taking a response as text get with each asset answer.

#include "assets/asset_response_headers.h"

#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

TEST(AssetResponseHeaders, ContentTypeFirstThenTheAnswersHeaders) {
    const AssetResponse page{
        200, "text/html", {{"Content-Security-Policy", "default-src 'self'"}}, {}};
    // CRLF stands only between headers: there is none after the last one, and none at all when the
    // content type is the only header.
    EXPECT_EQ(asset_response_header_block(page),
              "Content-Type: text/html\r\nContent-Security-Policy: default-src 'self'");
    const AssetResponse script{200, "text/javascript", {}, {}};
    EXPECT_EQ(asset_response_header_block(script), "Content-Type: text/javascript");
}

// CR and LF are removed, not replaced, from the content type, the names and the values.
// "one\rtwo\r\nThree: 3" becomes "onetwoThree: 3", so the injected text stays inside the value it
// came with.
TEST(AssetResponseHeaders, LineBreaksCannotAddHeaders) {
    const AssetResponse response{
        200, "text/html\r\nSet-Cookie: a=b", {{"X-Name\n", "one\rtwo\r\nThree: 3"}}, {}};
    EXPECT_EQ(asset_response_header_block(response),
              "Content-Type: text/htmlSet-Cookie: a=b\r\nX-Name: onetwoThree: 3");
}

TEST(AssetResponseHeaders, ReasonPhrases) {
    EXPECT_EQ(asset_reason_phrase(200), "OK");
    EXPECT_EQ(asset_reason_phrase(404), "Not Found");
    EXPECT_EQ(asset_reason_phrase(500), "Internal Server Error");
    // A status without a known phrase gives an empty string, not an error.
    EXPECT_EQ(asset_reason_phrase(299), "");
}

} // namespace
} // namespace quillarby::desktop
