/*
 * Runs the real curl client against a local HTTPS server process, so that certificate trust,
 * redirects, time-outs and the posted bytes are checked over a real connection. Each test starts
 * its own server and compares the result of a send with success or with an error code. It then
 * reads back the server's recorded requests, which tell a refusal before sending from one after
 * it.
 */
#include "../result_printing.h"
#include "curl_https_client.h"
#include "https_test_server.h"
#include "send_feedback.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

namespace quillarby::desktop::feedback {
namespace {

/// The failure with one of the feedback error codes.
Result<> refused(std::string_view code) {
    return failure(std::string(code));
}

using testing::HttpsTestServer;
using namespace std::chrono_literals;

class CurlFeedback : public ::testing::Test {
protected:
    // The variables stay unset for the rest of the process. The fixture is constructed before the
    // test body, so they are gone before the first client connects.
    CurlFeedback() {
        // The local server must be reached directly, whatever proxy the machine names.
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            ::unsetenv(name);
        }
    }

    /// Sends through curl, trusting the server's authority.
    static Result<> send(const HttpsTestServer& server, std::string kind,
                         std::chrono::milliseconds timeout = 10s) {
        const FeedbackSettings settings{server.endpoint(),
                                        curl_https_client_factory({server.ca_file()}), timeout};
        // The subject ends in U+3000 (bytes E3 80 80), a space outside ASCII, and the message in a
        // newline. The accepted post must show both trimmed and the leading character E5 A3 B0
        // kept.
        return send_feedback(settings, kind, "  Crash on start\xE3\x80\x80",
                             "\xE5\xA3\xB0 stops\n");
    }
};

TEST_F(CurlFeedback, AnAcceptedPostCarriesTheJsonBody) {
    HttpsTestServer server("204");
    EXPECT_EQ(send(server, "bug"), Result<>());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["path"], "/feedback");
    EXPECT_EQ(requests[0]["content_type"], "application/json");
    // Compared as text, so the key order counts too.
    EXPECT_EQ(
        requests[0]["body"],
        "{\"kind\":\"bug\",\"message\":\"\xE5\xA3\xB0 stops\",\"subject\":\"Crash on start\"}");
}

TEST_F(CurlFeedback, ARefusedPostFailsAndRedirectsAreNotFollowed) {
    HttpsTestServer server("204");
    // The server keeps its records between answers, so the count runs 1, 2, 3.
    std::size_t expected_requests = 0;
    for (const std::string status : {"301", "404", "500"}) {
        server.answer_with(status);
        EXPECT_EQ(send(server, "feature"), refused(kFeedbackSendFailed)) << status;
        // The redirect to the same address was not followed.
        EXPECT_EQ(server.requests().size(), ++expected_requests) << status;
    }
}

TEST_F(CurlFeedback, AServerThatNeverAnswersTimesOut) {
    HttpsTestServer server("hang");
    const auto started = std::chrono::steady_clock::now();
    // The limit of 9 s below leaves slack for a slow machine but stays under the 10 s default of
    // `send`.
    EXPECT_EQ(send(server, "general", 1s), refused(kFeedbackSendFailed));
    // The injected time-out applies, not the production one.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 9s);
    // The request did arrive, so the failure came from waiting for the answer and not from
    // connecting.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CurlFeedback, AnUntrustedCertificateIsRefusedBeforeAnythingIsSent) {
    HttpsTestServer server("204");
    // The factory gets no authority file here. The server would answer 204, so only the
    // certificate can make this send fail.
    const FeedbackSettings system_trust{server.endpoint(), curl_https_client_factory()};
    EXPECT_EQ(send_feedback(system_trust, "bug", "subject", "message"),
              refused(kFeedbackSendFailed));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CurlFeedback, InvalidInputSendsNothing) {
    HttpsTestServer server("204");
    EXPECT_EQ(send(server, "Bug"), refused(kFeedbackInvalid));
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace quillarby::desktop::feedback
