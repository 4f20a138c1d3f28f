// The feedback command's body over the WinHTTP client against the feedback tests' local HTTPS
// server (run beside wine by with_feedback_test_server.sh): what an accepted request carries,
// refused and unanswered requests, and input that is never sent (untrusted servers:
// winhttp_end_to_end_test.cpp). The server is reached as "localhost", the name its certificate
// carries besides its address.

#include "../result_printing.h"
#include "local_https_servers.h"
#include "send_feedback.h"
#include "winhttp_https_client.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace quillarby::desktop::windows_host {
namespace {

using namespace std::chrono_literals;
using feedback::FeedbackSettings;
using feedback::kFeedbackInvalid;
using feedback::kFeedbackSendFailed;
using testing::TrustedAuthority;
using testing::variable;

Result<> refused(std::string_view code) {
    return failure(std::string(code));
}

class WinHttpFeedback : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(variable("QUILLARBY_FEEDBACK_TEST_PORT").empty())
            << "run through with_feedback_test_server.sh";
        folder_ = variable("QUILLARBY_FEEDBACK_TEST_FOLDER");
        answer_with("204");
        std::ofstream(folder_ + "/requests.jsonl", std::ios::trunc);
    }
    void TearDown() override { answer_with("204"); }

    void trust_the_server() {
        authority_ = std::make_unique<TrustedAuthority>(folder_ + "/ca.pem");
        ASSERT_TRUE(authority_->trusted());
    }
    /// How the server answers the next requests: a status, or "hang" for never.
    void answer_with(const std::string& answer) const {
        std::ofstream(folder_ + "/answer", std::ios::trunc) << answer;
    }
    std::vector<nlohmann::json> requests() const {
        std::vector<nlohmann::json> received;
        std::ifstream records(folder_ + "/requests.jsonl");
        for (std::string line; std::getline(records, line);) {
            received.push_back(nlohmann::json::parse(line));
        }
        return received;
    }
    static Result<> send(std::string_view kind, std::chrono::milliseconds timeout = 10s) {
        const FeedbackSettings settings{
            "https://localhost:" + variable("QUILLARBY_FEEDBACK_TEST_PORT") + "/feedback",
            winhttp_https_client_factory(), timeout};
        return feedback::send_feedback(settings, kind, "  Crash on start\xE3\x80\x80",
                                       "\xE5\xA3\xB0 stops\n");
    }

    std::string folder_;
    std::unique_ptr<TrustedAuthority> authority_;
};

TEST_F(WinHttpFeedback, AnAcceptedPostCarriesTheTrimmedTextsAsJson) {
    trust_the_server();
    EXPECT_EQ(send("bug"), Result<>());
    const auto received = requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]["method"], "POST");
    EXPECT_EQ(received[0]["path"], "/feedback");
    EXPECT_EQ(received[0]["content_type"], "application/json");
    EXPECT_EQ(
        received[0]["body"],
        "{\"kind\":\"bug\",\"message\":\"\xE5\xA3\xB0 stops\",\"subject\":\"Crash on start\"}");
}

TEST_F(WinHttpFeedback, OnlyA2xxAnswerCountsAndRedirectsAreNotFollowed) {
    trust_the_server();
    std::size_t expected_requests = 0;
    for (const std::string status : {"200", "301", "404", "500"}) {
        answer_with(status);
        EXPECT_EQ(send("feature"), status == "200" ? Result<>() : refused(kFeedbackSendFailed))
            << status;
        // The redirect to the same address was not followed.
        EXPECT_EQ(requests().size(), ++expected_requests) << status;
    }
}

TEST_F(WinHttpFeedback, AServerThatNeverAnswersTimesOut) {
    trust_the_server();
    answer_with("hang");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(send("general", 1s), refused(kFeedbackSendFailed));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 9s);
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(WinHttpFeedback, InvalidInputSendsNothing) {
    trust_the_server();
    EXPECT_EQ(send("Bug"), refused(kFeedbackInvalid));
    EXPECT_TRUE(requests().empty());
}

} // namespace
} // namespace quillarby::desktop::windows_host
