/*
 * Runs a table of single lines through parse_ready_line and compares the optional endpoint that
 * comes back. The accepted rows show that fields may come in either order, that unknown fields are
 * skipped and that the last of a repeated field counts. The refused rows expect nullopt, so a
 * half-valid line gives no partly filled endpoint.
 */
#include "sidecar/ready_line.h"

#include <gtest/gtest.h>

namespace quillarby::desktop::sidecar {
namespace {

TEST(ReadyLineTest, AcceptsOnlyLinesWithTheMarkerAPortAndAToken) {
    struct Case {
        const char* line;
        std::optional<SidecarEndpoint> expected;
    };
    // "+0065535" passes despite its sign and leading zeros, while 65536 is out of range. A bad
    // repeat spoils a good value: port=1 followed by port=x gives nullopt.
    const Case cases[] = {
        {"VX_SIDECAR_READY port=4100 token=abc", SidecarEndpoint{4100, "abc"}},
        {"VX_SIDECAR_READY token=abc port=4100", SidecarEndpoint{4100, "abc"}},
        {"  \t VX_SIDECAR_READY   port=1\ttoken=t  \r", SidecarEndpoint{1, "t"}},
        // Unicode white space (U+3000, U+00A0, U+2029) separates fields and is trimmed.
        {"\xE3\x80\x80VX_SIDECAR_READY\xC2\xA0port=7 token=x\xE2\x80\xA9", SidecarEndpoint{7, "x"}},
        {"VX_SIDECAR_READY port=+0065535 token=", SidecarEndpoint{65535, ""}},
        {"VX_SIDECAR_READY port=1 token=a version=2 token=b port=2", SidecarEndpoint{2, "b"}},
        {"VX_SIDECAR_READY port=65536 token=a", std::nullopt},
        {"VX_SIDECAR_READY port=1 token=a port=x", std::nullopt},
        {"VX_SIDECAR_READY port=-1 token=a", std::nullopt},
        {"VX_SIDECAR_READY port=+ token=a", std::nullopt},
        {"VX_SIDECAR_READY port= token=a", std::nullopt},
        {"VX_SIDECAR_READY port=1", std::nullopt},
        {"VX_SIDECAR_READY token=a", std::nullopt},
        {"vx_sidecar_ready port=1 token=a", std::nullopt},
        {"VX_SIDECAR_READYport=1 token=a", std::nullopt},
        {"ready VX_SIDECAR_READY port=1 token=a", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_ready_line(c.line), c.expected) << c.line;
    }
}

} // namespace
} // namespace quillarby::desktop::sidecar
