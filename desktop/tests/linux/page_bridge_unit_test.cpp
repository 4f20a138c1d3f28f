// The bridge's event scripts, page script and command names (its messages are decoded by the
// portable core: page_message_test.cpp).

#include "page_bridge.h"
#include "page_command_names.h"

#include <gtest/gtest.h>

namespace quillarby::desktop::linux_host {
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
        EXPECT_EQ(core_command_name(wire), core) << wire;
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
    const auto script = page_bridge_script("tray-\"menu");
    EXPECT_NE(script.find("windowLabel: \"tray-\\\"menu\""), std::string::npos);
    EXPECT_EQ(script.find("__QUILLARBY_WINDOW_LABEL__"), std::string::npos);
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

} // namespace
} // namespace quillarby::desktop::linux_host
