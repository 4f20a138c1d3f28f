// The page bridge: command names, the bridge and event scripts, the app origin, event delivery
// to the pages and the dispatch of bridge messages (their decoding: page_message_test.cpp).

#include "fakes.h"
#include "host_core.h"
#include "page_bridge/app_origin.h"
#include "page_bridge/bridge_scripts.h"
#include "page_bridge/command_names.h"
#include "page_bridge/page_events.h"

#include <gtest/gtest.h>
#include <thread>

namespace quillarby::desktop {
namespace {

TEST(PageCommandNames, WireNamesBecomeGrantKeys) {
    const std::pair<const char*, const char*> cases[] = {
        {"plugin:window|show", "window:show"},
        {"plugin:window|get_all_windows", "window:list_windows"},
        {"plugin:event|emit", "event:emit"},
        {"plugin:dialog|open", "dialog:open"},
        {"plugin:global-shortcut|register", "global-shortcut:register"},
        {"get_shell_status", "get_shell_status"},
        // Malformed wire names pass unchanged, so the core refuses them as unknown.
        {"plugin:window", "plugin:window"},
        {"plugin:|show", "plugin:|show"},
        {"plugin:window|", "plugin:window|"},
    };
    for (const auto& [wire, core] : cases) {
        EXPECT_EQ(operation_name(wire), core) << wire;
    }
}

TEST(PageCommandNames, OperationNamesBecomeWireNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"window:show", "plugin:window|show"},
        {"window:list_windows", "plugin:window|get_all_windows"},
        {"event:emit_to", "plugin:event|emit_to"},
        {"global-shortcut:register", "plugin:global-shortcut|register"},
        {"get_shell_status", "get_shell_status"},
    };
    for (const auto& [operation, wire] : cases) {
        EXPECT_EQ(page_command_name(operation), wire) << operation;
        EXPECT_EQ(operation_name(wire), operation) << wire;
    }
}

TEST(EventScript, WritesNamesAndPayloadsAsAsciiJson) {
    const auto script =
        event_delivery_script("tray-menu-open\u2028", {{"text", "\");alert(1)//\u2028"}});
    // Every character that could end the call or the string early is escaped.
    EXPECT_EQ(script.find('\xe2'), std::string::npos);
    EXPECT_EQ(script, "window.__QUILLARBY_HOST_DELIVER__&&window.__QUILLARBY_HOST_DELIVER__("
                      "\"tray-menu-open\\u2028\",{\"text\":\"\\\");alert(1)//\\u2028\"});");
}

TEST(BridgeScript, CarriesTheWindowLabelAsJson) {
    const auto script = page_bridge_script("tray-\"menu", {"post_channel()", "painted_channel()"});
    EXPECT_NE(script.find("windowLabel: \"tray-\\\"menu\""), std::string::npos);
    EXPECT_NE(script.find("var post = (post_channel());"), std::string::npos);
    EXPECT_NE(script.find("var postPainted = (painted_channel());"), std::string::npos);
    for (const char* placeholder :
         {"__QUILLARBY_WINDOW_LABEL__", "__QUILLARBY_POST__", "__QUILLARBY_POST_PAINTED__"}) {
        EXPECT_EQ(script.find(placeholder), std::string::npos) << placeholder;
    }
}

TEST(AppOrigin, OnlyTheProgramsOwnOrigin) {
    EXPECT_TRUE(is_app_origin_uri("quillarby://localhost/index.html"));
    EXPECT_TRUE(is_app_origin_uri("quillarby://localhost"));
    EXPECT_TRUE(is_app_origin_uri("quillarby://localhost?module=chat"));
    EXPECT_FALSE(is_app_origin_uri("quillarby://localhost.evil.example/index.html"));
    EXPECT_FALSE(is_app_origin_uri("quillarby://other/index.html"));
    EXPECT_FALSE(is_app_origin_uri("https://localhost/index.html"));
    EXPECT_FALSE(is_app_origin_uri("about:blank"));
}

TEST(AppOrigin, NavigationStaysOnTheOwnOriginOrTheEmptyPage) {
    EXPECT_TRUE(is_allowed_navigation("quillarby://localhost/chat.html"));
    EXPECT_TRUE(is_allowed_navigation("about:blank"));
    EXPECT_FALSE(is_allowed_navigation("about:blank#x"));
    EXPECT_FALSE(is_allowed_navigation("https://example.test/"));
    EXPECT_FALSE(is_allowed_navigation("quillarby://localhost.evil.example/"));
    EXPECT_FALSE(is_allowed_navigation("file:///C:/Windows/win.ini"));
    EXPECT_FALSE(is_allowed_navigation(""));
}

TEST(AppOrigin, PagesAndPattern) {
    EXPECT_EQ(app_page_uri("chat.html"), "quillarby://localhost/chat.html");
    EXPECT_EQ(app_origin_pattern(), "quillarby://localhost/*");
    EXPECT_TRUE(is_app_origin_uri(app_page_uri("tray.html")));
}

class PageEventDelivery : public ::testing::Test {
protected:
    PageEventDelivery() {
        platform.windows.windows = {{"main", &main}, {"chat", &chat}, {"tray-menu", &tray}};
    }
    testing::FakePlatform platform;
    testing::FakeWindow main;
    testing::FakeWindow chat;
    testing::FakeWindow tray;
    PageEvents events{platform.windows, platform.loop};
};

TEST_F(PageEventDelivery, EventsFromOtherThreadsRunOnTheLoopInTheirPagesOnly) {
    std::thread([&] {
        events.emit_to("chat", "quillarby:add-to-chat", {{"chatId", 3}});
        events.emit_all("single-instance", nullptr);
        events.emit_to("settings", "lost", nullptr);
    }).join();
    EXPECT_TRUE(main.scripts.empty() && chat.scripts.empty() && tray.scripts.empty());
    tray.app_page = false;
    platform.loop.run_posted();
    const auto to_chat = event_delivery_script("quillarby:add-to-chat", {{"chatId", 3}});
    const auto to_all = event_delivery_script("single-instance", nullptr);
    EXPECT_EQ(chat.scripts, (std::vector<std::string>{to_chat, to_all}));
    EXPECT_EQ(main.scripts, std::vector<std::string>{to_all});
    // A window showing another page gets nothing.
    EXPECT_TRUE(tray.scripts.empty());
}

TEST(PageMessages, AreDecodedMappedAndDispatched) {
    testing::FakePlatform platform;
    testing::FakeWindow chat;
    platform.windows.windows = {{"chat", &chat}};
    HostCore core(build_app_context(nullptr), platform.services());
    std::vector<CommandOutcome> answers;
    const auto collect = [&](CommandOutcome outcome) { answers.push_back(outcome); };
    core.on_page_message({"main", true},
                         R"({"command":"plugin:window|show","args":{"label":"chat"}})", collect);
    core.on_page_message({"main", true}, "{", collect);
    core.on_page_message({"main", true}, R"({"command":"plugin:window|get_all_windows"})", collect);
    EXPECT_EQ(answers, (std::vector<CommandOutcome>{
                           "null", failure("The host bridge message is not JSON"), R"(["chat"])"}));
    EXPECT_EQ(chat.calls, std::vector<std::string>{"show"});
}

} // namespace
} // namespace quillarby::desktop
