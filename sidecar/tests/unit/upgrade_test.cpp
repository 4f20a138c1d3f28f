/*
 * Checks how a WebSocket upgrade request is judged from its offered subprotocols and its path. The
 * first two tests cover splitting the offered list and encoding a token as a subprotocol name; the
 * last feeds a table of requests to decide_upgrade and expects either an AcceptStream or an
 * HttpResponse with a JSON error body. The table also fixes the order of the checks: token first,
 * then path.
 */
#include "http/response.h"
#include "security/token.h"
#include "ws/upgrade.h"

#include <gtest/gtest.h>

namespace quillarby::sidecar {
namespace {

class NullStream : public StreamHandler {
public:
    void on_message(const nlohmann::json&) override {}
};

TEST(SidecarSubprotocols, SplitsTheOfferedList) {
    EXPECT_EQ(offered_subprotocols(" quillarby.v1 ,quillarby.auth.abc,, x "),
              (std::vector<std::string_view>{"quillarby.v1", "quillarby.auth.abc", "x"}));
    EXPECT_TRUE(offered_subprotocols("").empty());
}

TEST(SidecarSubprotocols, AuthProtocolEncodesTheTokensUtf8Bytes) {
    EXPECT_EQ(auth_subprotocol("t\xc3\xb6k?>"), "quillarby.auth.dMO2az8-");
}

TEST(SidecarUpgrade, AcceptsOnlyAKnownPathWithTheMatchingAuthProtocol) {
    // Nine bytes encode to exactly twelve base64 characters, so the case that appends "=" to auth
    // must be refused as a mismatch.
    const std::string token = "t\xc3\xb6ken+/=";
    Router router;
    const Dispatcher dispatcher(token, router);
    WsRegistry registry;
    registry.add("/ws/chat", [](const Target&) { return std::make_unique<NullStream>(); });
    const std::string auth = "quillarby.auth." + base64url_encode(token);

    struct Case {
        std::string target;
        std::string protocols;
        unsigned status; // 0: accepted
    };
    const Case cases[] = {
        {"/ws/chat", "quillarby.v1, " + auth, 0},
        {"/ws/chat?session=4", auth + ", quillarby.v1", 0},
        {"/ws/chat", "quillarby.v1", 401},
        {"/ws/chat", "", 401},
        {"/ws/chat", "quillarby.v1, quillarby.auth.d3Jvbmc", 401},
        {"/ws/chat", "quillarby.v1, " + auth + "=", 401},
        {"/ws/chat", "quillarby.v1, quillarby.auth." + token, 401},
        {"/ws/chat", auth, 400},
        {"/ws/other", "quillarby.v1, " + auth, 404},
        // Without the token nothing about the paths is told.
        {"/ws/other", "quillarby.v1", 401},
        {"/ws/other", "quillarby.v1, quillarby.auth.d3Jvbmc", 401},
        {"not a path", "", 401},
    };
    for (const auto& c : cases) {
        HttpRequest request{http::verb::get, c.target, 11};
        // An empty string leaves the header out altogether, so those rows test a missing header,
        // not an empty one.
        if (!c.protocols.empty()) {
            request.set(http::field::sec_websocket_protocol, c.protocols);
        }
        auto decision = decide_upgrade(request, registry, dispatcher);
        if (c.status == 0) {
            // ASSERT stops the test here, because std::get on the wrong alternative would throw.
            ASSERT_TRUE(std::holds_alternative<AcceptStream>(decision)) << c.protocols;
            EXPECT_EQ(std::get<AcceptStream>(decision).target.path, "/ws/chat");
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<HttpResponse>(decision)) << c.protocols;
        const auto& refusal = std::get<HttpResponse>(decision);
        EXPECT_EQ(refusal.result_int(), c.status) << c.target << " " << c.protocols;
        const auto body = nlohmann::json::parse(refusal.body());
        // Status 400 expects the more specific code "unsupported_protocol"; 401 and 404 expect
        // their default codes.
        EXPECT_EQ(body["error"]["code"],
                  default_error_code(static_cast<http::status>(c.status)) == "bad_request"
                      ? "unsupported_protocol"
                      : default_error_code(static_cast<http::status>(c.status)));
    }
}

} // namespace
} // namespace quillarby::sidecar
