#include "../result_printing.h"
#include "feedback_request.h"
#include "recording_https_client.h"
#include "send_feedback.h"

#include <gtest/gtest.h>

namespace quillarby::desktop::feedback {
namespace {

/// The failure with one of the feedback error codes.
Result<> refused(std::string_view code) {
    return failure(std::string(code));
}

using testing::RecordingClients;

constexpr const char* kEndpoint = "https://feedback.example.test/feedback";
// "声" is three bytes in UTF-8; U+3000 is the ideographic space.
constexpr std::string_view kWide = "\xE5\xA3\xB0";
constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

std::string repeat(std::string_view unit, std::size_t count) {
    std::string text;
    for (std::size_t index = 0; index < count; ++index) {
        text += unit;
    }
    return text;
}

class SendFeedback : public ::testing::Test {
protected:
    Result<> send(std::string_view kind, std::string_view subject, std::string_view message) {
        return send_feedback(settings(), kind, subject, message);
    }
    FeedbackSettings settings(std::string endpoint = kEndpoint) {
        return FeedbackSettings{std::move(endpoint), clients.factory()};
    }
    RecordingClients clients;
};

TEST_F(SendFeedback, RefusesInvalidInputWithoutSendingAnything) {
    const std::string ok = "fine";
    struct Case {
        std::string kind;
        std::string subject;
        std::string message;
    } cases[] = {
        {"Bug", ok, ok},
        {" bug", ok, ok},
        {"bug ", ok, ok},
        {"", ok, ok},
        {"question", ok, ok},
        {"bug", "", ok},
        {"bug", " \t" + std::string(kIdeographicSpace), ok},
        {"bug", ok, std::string(kIdeographicSpace) + "\n "},
        {"bug", std::string(201, 'a'), ok},
        {"bug", repeat(kWide, 67), ok},
        {"bug", ok, std::string(10001, 'm')},
        {"bug", ok, repeat(kWide, 3333) + "mm"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(send(test.kind, test.subject, test.message), refused(kFeedbackInvalid))
            << test.kind << " / " << test.subject.size() << " / " << test.message.size();
    }
    EXPECT_EQ(clients.built(), 0);
}

TEST_F(SendFeedback, AcceptsTextsAtTheirLimitsCountedAfterTrimming) {
    const std::string padding = "  " + std::string(kIdeographicSpace);
    struct Case {
        std::string kind;
        std::string subject;
        std::string message;
    } cases[] = {
        {"bug", std::string(200, 'a'), "m"},
        {"feature", padding + repeat(kWide, 66) + "ab" + padding, "m"},
        {"general", "s", std::string(10000, 'm')},
        {"general", "s", padding + repeat(kWide, 3333) + "m" + padding},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(send(test.kind, test.subject, test.message), Result<>()) << test.kind;
    }
    EXPECT_EQ(clients.sent().size(), std::size(cases));
}

TEST_F(SendFeedback, PostsTheTrimmedTextsAsJsonInKeyOrder) {
    const std::string subject = std::string(kIdeographicSpace) + "  Crash \"on\" start\t";
    const std::string message = "\n" + std::string(kWide) + " line one\nline two  ";
    ASSERT_EQ(send("bug", subject, message), Result<>());

    const auto sent = clients.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].url, kEndpoint);
    EXPECT_EQ(sent[0].content_type, "application/json");
    EXPECT_EQ(sent[0].timeout, std::chrono::seconds(10));
    EXPECT_EQ(sent[0].body, R"({"kind":"bug","message":")" + std::string(kWide) +
                                R"( line one\nline two","subject":"Crash \"on\" start"})");
}

TEST_F(SendFeedback, UnusableEndpointsAreUnavailableAndSendNothing) {
    for (const std::string endpoint : {
             "",
             "http://feedback.example.test/feedback",
             "ftp://feedback.example.test/feedback",
             "https://user@feedback.example.test/feedback",
             "https://:secret@feedback.example.test/feedback",
             "https://user:secret@feedback.example.test/feedback",
             "feedback.example.test/feedback",
             "https://feed back.example.test/",
             "https:///feedback",
             "https:feedback",
             "https://feedback.example.test:99999/feedback",
             "https://feedback.example.test:0/feedback",
             "https://[::1/feedback",
         }) {
        EXPECT_EQ(send_feedback(settings(endpoint), "bug", "s", "m"), refused(kFeedbackUnavailable))
            << endpoint;
    }
    EXPECT_EQ(clients.built(), 0);
}

TEST_F(SendFeedback, UsableEndpointsAreSentToAsConfigured) {
    for (const std::string endpoint : {
             "HTTPS://Feedback.Example.Test/feedback",
             "https://127.0.0.1:8443/feedback",
             "https://[::1]:8443/feedback",
             "https://feedback.example.test:/feedback",
         }) {
        EXPECT_EQ(send_feedback(settings(endpoint), "bug", "s", "m"), Result<>()) << endpoint;
        EXPECT_EQ(clients.sent().back().url, endpoint);
    }
}

TEST_F(SendFeedback, OnlyA2xxAnswerCountsAsSent) {
    struct Case {
        HttpsPostResult answer;
        Result<> expected;
    } cases[] = {
        {{200, {}}, Result<>()},
        {{204, {}}, Result<>()},
        {{299, {}}, Result<>()},
        {{199, {}}, refused(kFeedbackSendFailed)},
        {{301, {}}, refused(kFeedbackSendFailed)},
        {{404, {}}, refused(kFeedbackSendFailed)},
        {{500, {}}, refused(kFeedbackSendFailed)},
        {{std::nullopt, "Timeout was reached"}, refused(kFeedbackSendFailed)},
    };
    for (const auto& test : cases) {
        clients.answer = test.answer;
        EXPECT_EQ(send("general", "s", "m"), test.expected)
            << test.answer.status.value_or(-1) << test.answer.error;
    }
}

TEST_F(SendFeedback, AClientThatCannotBeBuiltFailsTheSend) {
    clients.can_build = false;
    EXPECT_EQ(send("general", "s", "m"), refused(kFeedbackSendFailed));
    EXPECT_EQ(clients.built(), 1);
    EXPECT_EQ(send_feedback(FeedbackSettings{kEndpoint, nullptr}, "bug", "s", "m"),
              refused(kFeedbackSendFailed));
}

} // namespace
} // namespace quillarby::desktop::feedback
