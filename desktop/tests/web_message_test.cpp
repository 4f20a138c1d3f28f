// The page bridge's framing over a one-way web-message channel: call ids, what is dropped, what
// is refused (another origin or a subframe before anything else), the reply frames, and the
// core's handling of a framed message.

#include "fakes.h"
#include "host_core.h"
#include "page_bridge/web_message.h"

#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

// The flag marks a top-level frame; a subframe with the same address is refused.
const WebMessageSender kLocalPage{"quillarby://localhost/index.html", true};

// The id is pasted in as raw text, so a test can pass values that are no valid id, such as "1.5"
// or a quoted "7". The message is encoded as a JSON string, giving JSON inside JSON: id 1 with
// message {} becomes {"id":1,"message":"{}"}.
std::string frame(std::string_view id, std::string_view message) {
    return R"({"id":)" + std::string(id) + R"(,"message":)" +
           nlohmann::json(std::string(message)).dump() + "}";
}

const std::string kCall = R"({"command":"get_shell_status","args":null})";

// Without a usable id no reply could be matched to a call, so nothing is answered. An id has to be
// a whole number from 1 to 9007199254740991, which is 2^53 - 1; the next number is dropped, and so
// is 2^64, which no 64-bit integer holds. The last case is valid JSON nested 5000 deep, but an
// array and not an object.
TEST(WebMessage, DropsMessagesWithoutACallIdToAnswer) {
    const std::string cases[] = {
        "",
        "not json",
        "\xEF\xBB\xBF" + frame("1", kCall),
        R"([1,2])",
        R"("text")",
        R"({})",
        R"({"message":"{}"})",
        frame("0", kCall),
        frame("-3", kCall),
        frame("1.5", kCall),
        frame("\"7\"", kCall),
        frame("null", kCall),
        frame("9007199254740992", kCall),
        frame("18446744073709551616", kCall),
        frame("1", kCall) + " trailing",
        std::string(5000, '[') + std::string(5000, ']'),
    };
    for (const auto& text : cases) {
        const auto outcome = read_web_message(text, kLocalPage);
        EXPECT_TRUE(std::holds_alternative<WebMessageDropped>(outcome)) << text;
    }
}

// The id is readable here, so each fault is answered under it. The cases follow the layers of a
// call: the message must be a string, the string must be JSON, the command must be a string, and
// args, when given, an object.
TEST(WebMessage, RefusesFramedMessagesThatDoNotDecode) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {R"({"id":7})", "The host bridge expects a JSON text"},
        {R"({"id":7,"message":{"command":"get_shell_status"}})",
         "The host bridge expects a JSON text"},
        {frame("7", "not json"), "The host bridge message is not JSON"},
        {frame("7", R"({"args":{}})"), "The host bridge message names no command"},
        {frame("7", R"({"command":5})"), "The host bridge message names no command"},
        {frame("7", R"({"command":"get_shell_status","args":[1]})"),
         "Command arguments must be an object"},
    };
    for (const auto& [text, error] : cases) {
        const auto outcome = read_web_message(text, kLocalPage);
        const auto* refusal = std::get_if<WebMessageRefusal>(&outcome);
        ASSERT_NE(refusal, nullptr) << text;
        EXPECT_EQ(refusal->call_id, 7u) << text;
        EXPECT_EQ(refusal->error, error) << text;
    }
}

// Host names that merely begin with localhost show that comparing the address by prefix is not
// enough: after the host there must be a path or nothing.
TEST(WebMessage, OnlyTheProgramsOwnTopLevelPagesMayCall) {
    struct Case {
        WebMessageSender sender;
        bool admitted;
    };
    const Case cases[] = {
        {{"quillarby://localhost/index.html", true}, true},
        {{"quillarby://localhost", true}, true},
        {{"quillarby://localhost/chat.html?x=1#y", true}, true},
        {{"quillarby://localhost/index.html", false}, false},
        {{"https://example.com/index.html", true}, false},
        {{"quillarby://localhost.example.com/index.html", true}, false},
        {{"quillarby://localhostx/", true}, false},
        {{"about:blank", true}, false},
        {{"", true}, false},
    };
    for (const auto& [sender, admitted] : cases) {
        // The second message names no command. From an admitted page it is refused for that
        // reason, so only "not dropped" is checked there; from any other sender both messages must
        // give the same foreign-sender refusal.
        for (const auto& message : {kCall, std::string("{}")}) {
            const auto outcome = read_web_message(frame("42", message), sender);
            if (admitted) {
                EXPECT_FALSE(std::holds_alternative<WebMessageDropped>(outcome));
                continue;
            }
            // Refused before the message is read, whether or not it would decode.
            const auto* refusal = std::get_if<WebMessageRefusal>(&outcome);
            ASSERT_NE(refusal, nullptr) << sender.source_uri << " top " << sender.top_frame;
            EXPECT_EQ(refusal->call_id, 42u);
            EXPECT_EQ(refusal->error, kForeignSenderRefusal) << sender.source_uri;
        }
    }
}

TEST(WebMessage, DecodesACallWithItsId) {
    const auto outcome = read_web_message(
        frame("9007199254740991", R"({"command":"write_text_file","args":{"path":"a"}})"),
        kLocalPage);
    const auto* call = std::get_if<WebMessageCall>(&outcome);
    ASSERT_NE(call, nullptr);
    // The largest id still accepted, one below the value that the drop test rejects.
    EXPECT_EQ(call->call_id, kMaxWebMessageCallId);
    EXPECT_EQ(call->call.command, "write_text_file");
    EXPECT_EQ(call->call.args, nlohmann::json({{"path", "a"}}));
}

TEST(WebMessage, ReplyFramesCarryTheIdAndTheAnswerInAscii) {
    EXPECT_EQ(web_message_reply(3, CommandOutcome(R"({"a":1})")),
              R"({"id":3,"ok":true,"reply":"{\"a\":1}"})");
    EXPECT_EQ(web_message_reply(4, failure("Kein Zugriff auf \"Läufe\"</script>")),
              R"({"id":4,"ok":false,"error":"Kein Zugriff auf \"L\u00e4ufe\"</script>"})");
    // Invalid UTF-8 in an error text is replaced, never thrown.
    EXPECT_EQ(web_message_reply(5, failure("bad \xFF byte")),
              R"({"id":5,"ok":false,"error":"bad \ufffd byte"})");
}

// The members are built in the order of their declaration, and the core needs the platform's
// services, so `platform` must stand before `core`. The constructor body runs last and registers
// the window under the label that `send` uses.
class CoreWebMessages : public ::testing::Test {
protected:
    CoreWebMessages() { platform.windows.windows["main"] = &main; }

    // An empty result means that the message was dropped. The callback writes into a local vector,
    // so it may only run before `on_web_message` returns.
    std::vector<std::string> send(std::string_view text, const WebMessageSender& sender) {
        std::vector<std::string> replies;
        core.on_web_message("main", text, sender,
                            [&](std::string reply) { replies.push_back(std::move(reply)); });
        return replies;
    }

    testing::FakeWindow main;
    testing::FakePlatform platform;
    HostCore core{build_app_context(nullptr), platform.services()};
};

TEST_F(CoreWebMessages, ALocalCallIsAnsweredUnderItsId) {
    const auto replies = send(frame("12", kCall), kLocalPage);
    ASSERT_EQ(replies.size(), 1u);
    const auto reply = nlohmann::json::parse(replies[0]);
    EXPECT_EQ(reply["id"], 12);
    EXPECT_EQ(reply["ok"], true);
    // The reply field holds JSON text and has to be parsed a second time.
    EXPECT_EQ(nlohmann::json::parse(reply["reply"].get<std::string>())["tray"], true);
}

TEST_F(CoreWebMessages, RefusalsAreAnsweredAndDroppedMessagesAreNot) {
    EXPECT_EQ(send(frame("5", kCall), {"https://example.com/", true}),
              (std::vector<std::string>{R"({"id":5,"ok":false,"error":")" +
                                        std::string(kForeignSenderRefusal) + "\"}"}));
    EXPECT_EQ(send(frame("6", "{}"), kLocalPage),
              (std::vector<std::string>{
                  R"({"id":6,"ok":false,"error":"The host bridge message names no command"})"}));
    EXPECT_TRUE(send("not json", kLocalPage).empty());
    // The sender is foreign and a subframe, yet no refusal is sent: the missing id decides first,
    // since a refusal needs one to go under.
    EXPECT_TRUE(send(R"({"message":"{}"})", {"https://example.com/", false}).empty());
}

// A well-formed call passes the framing checks whatever its command is called. The failure comes
// back under the call's id and names the command.
TEST_F(CoreWebMessages, UnknownCommandsFromLocalPagesReachTheDispatcherAndFail) {
    const auto replies = send(frame("8", R"({"command":"no_such_command"})"), kLocalPage);
    ASSERT_EQ(replies.size(), 1u);
    const auto reply = nlohmann::json::parse(replies[0]);
    EXPECT_EQ(reply["id"], 8);
    EXPECT_EQ(reply["ok"], false);
    EXPECT_NE(reply["error"].get<std::string>().find("no_such_command"), std::string::npos);
}

} // namespace
} // namespace quillarby::desktop
