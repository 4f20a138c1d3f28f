/*
 * Checks the application context built from the embedded configuration and capabilities, and how
 * the build treats altered ones. The built-in tests read one shared context, so they must not
 * depend on changing it. The exact numbers and texts here are a record of the shipped data: a
 * deliberate change to that data needs the same change here. The last tests build contexts of
 * their own from edited JSON.
 */
#include "app_context.h"
#include "embedded_config.h"
#include "shell_status.h"

#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

const AppContext& builtin() {
    // Built at the first call and kept for the whole run; a build that throws is tried again by
    // the next test that asks.
    static const AppContext context = build_app_context(nullptr);
    return context;
}

TEST(BuiltInConfiguration, IdentityVersionAndPolicy) {
    const auto& config = builtin().config;
    EXPECT_EQ(config.product_name, "Quillarby");
    EXPECT_EQ(config.version, "0.1.7-beta.2");
    EXPECT_EQ(config.identifier, "com.quillarby.desktop");
    EXPECT_EQ(config.security.content_security_policy,
              "default-src 'self'; connect-src 'self' http://127.0.0.1:* ws://127.0.0.1:*; "
              "img-src 'self' data: blob:; media-src 'self' blob:; style-src 'self' "
              "'unsafe-inline'");
    // The length is a second guard on the text above, where a space lost between two joined
    // literals is easy to overlook.
    EXPECT_EQ(config.security.content_security_policy.size(), 160u);
    EXPECT_FALSE(config.security.asset_protocol_enabled);
    EXPECT_EQ(config.external_binaries,
              std::vector<std::string>{"binaries-release/quillarby-sidecar"});
    // The beta suffix must land in the pre-release field without its dash, and the build field
    // stays empty.
    EXPECT_EQ(builtin().package.version, (SemVer{0, 1, 7, "beta.2", ""}));
    EXPECT_EQ(builtin().package.package_name, "quillarby-desktop");
}

TEST(BuiltInConfiguration, UpdaterSettings) {
    const auto& updater = builtin().config.plugin_settings.at("updater");
    // The sizes are asserted, not just expected, since the lines below look inside these values.
    ASSERT_EQ(updater.size(), 2u);
    ASSERT_EQ(updater.at("endpoints").size(), 1u);
    const auto endpoint = updater.at("endpoints")[0].get<std::string>();
    EXPECT_TRUE(endpoint.starts_with("https://"));
    // The Windows program's fixed address; the Linux build sets its own (see the updater's
    // settings tests).
    EXPECT_TRUE(endpoint.ends_with("/beta/updates/windows-x86_64.json")) << endpoint;
    // No template placeholder may be left in the address; it has to be usable as it stands.
    EXPECT_EQ(endpoint.find("{{"), std::string::npos) << endpoint;
    EXPECT_EQ(updater.at("pubkey").get<std::string>().size(), 152u);
    EXPECT_EQ(updater_status(builtin().config.plugin_settings), "ready");
}

TEST(BuiltInConfiguration, WindowDefinitions) {
    const auto& windows = builtin().config.windows;
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].label, "main");
    EXPECT_EQ(windows[1].label, "chat");
    const auto* main = builtin().config.window("main");
    const auto* chat = builtin().config.window("chat");
    ASSERT_TRUE(main && chat);
    // The tray menu has no definition in the configuration, although the grant further down names
    // its label; a lookup of an unknown label answers null.
    EXPECT_EQ(builtin().config.window("tray-menu"), nullptr);

    EXPECT_EQ(main->page, "index.html");
    EXPECT_EQ(main->title, "Quillarby");
    EXPECT_EQ(main->size.width, 1360);
    EXPECT_EQ(main->size.height, 760);
    EXPECT_EQ(main->min_size->width, 1120);
    EXPECT_EQ(main->min_size->height, 640);
    EXPECT_FALSE(main->centered);
    EXPECT_EQ(main->background_color->red, 0x0D);
    EXPECT_EQ(main->background_color->blue, 0x0E);

    EXPECT_EQ(chat->page, "chat.html");
    EXPECT_EQ(chat->title, "Quillarby Chat");
    EXPECT_EQ(chat->size.width, 1040);
    EXPECT_EQ(chat->min_size->width, 720);
    EXPECT_EQ(chat->min_size->height, 520);
    EXPECT_TRUE(chat->centered);
    EXPECT_EQ(chat->background_color->green, 0x19);

    // Both windows are made at start but stay hidden, so something else has to show them.
    for (const auto* window : {main, chat}) {
        EXPECT_TRUE(window->created_at_start);
        EXPECT_FALSE(window->visible);
        EXPECT_FALSE(window->decorations);
        EXPECT_FALSE(window->transparent);
        // This means that no maximum size is set, not that the window cannot be maximized.
        EXPECT_FALSE(window->max_size);
        EXPECT_TRUE(window->resizable && window->maximizable && window->minimizable &&
                    window->closable && window->focus && window->focusable && window->shadow &&
                    window->file_drop_enabled);
    }
}

TEST(BuiltInConfiguration, DefaultWindowIconHasCurvedTransparentCorners) {
    const auto icon = builtin().default_window_icon;
    ASSERT_EQ(icon.width, 32u);
    ASSERT_EQ(icon.height, 32u);
    // 32 * 32 pixels of four bytes each make 4096.
    ASSERT_EQ(icon.rgba.size(), 4096u);
    // Rows lie one after another and alpha is a pixel's fourth byte: for (16, 0) the index is 16 *
    // 4 + 3 = 67.
    const auto alpha = [&](int x, int y) { return icon.rgba[(y * 32 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
    // The middles of the top and left edges are opaque, so only the corners are cut away and the
    // icon has no transparent margin there.
    EXPECT_EQ(alpha(16, 0), 255);
    EXPECT_EQ(alpha(0, 16), 255);
    // Black ground, light line drawing.
    EXPECT_EQ(icon.rgba[(16 * 32 + 16) * 4], 0);
    // Counts pixels by their red byte alone; more than 100 of the 1024 must be light, which a
    // plain black icon would fail.
    int light = 0;
    for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
        light += icon.rgba[i] > 0xC0 ? 1 : 0;
    }
    EXPECT_GT(light, 100);
}

TEST(BuiltInGrant, CoversTheFourLabelsWithOneLocalEntryEach) {
    const auto& grant = builtin().grant;
    EXPECT_FALSE(grant.application_permissions);
    // The group counts in the next test add up to this same number, so a new permission changes
    // both.
    EXPECT_EQ(grant.allowed.size(), 113u);
    EXPECT_TRUE(grant.denied.empty());
    for (const auto& [operation, entries] : grant.allowed) {
        ASSERT_EQ(entries.size(), 1u) << operation;
        EXPECT_TRUE(entries[0].local_only);
        // The list is compared in order and as a whole. It also names two labels that the built-in
        // window definitions lack.
        EXPECT_EQ(entries[0].window_patterns,
                  (std::vector<std::string>{"chat", "main", "preferences", "tray-menu"}));
        // An equality of two truths: shell:spawn must have a scope and the other operations must
        // not.
        EXPECT_EQ(entries[0].scope.has_value(), operation == "shell:spawn") << operation;
    }
    ASSERT_EQ(grant.command_scopes.size(), 1u);
    // With a single entry, `at(1)` can succeed only as a lookup by key, not by position.
    EXPECT_EQ(grant.command_scopes.at(1).allow.at(0),
              (nlohmann::json{{"name", "quillarby-sidecar"}, {"sidecar", true}}));
    ASSERT_EQ(grant.global_scopes.size(), 1u);
    EXPECT_EQ(grant.global_scopes.at("opener").allow.size(), 4u);
}

TEST(BuiltInGrant, GroupCounts) {
    std::map<std::string, int> counts;
    for (const auto& [operation, entries] : builtin().grant.allowed) {
        // The group is the text before the colon, so shell:spawn counts under shell.
        ++counts[operation.substr(0, operation.find(':'))];
    }
    // Comparing whole maps also catches a group that is new or gone, not just a wrong count.
    EXPECT_EQ(counts, (std::map<std::string, int>{{"app", 8},
                                                  {"dialog", 3},
                                                  {"drag", 1},
                                                  {"event", 4},
                                                  {"image", 5},
                                                  {"menu", 22},
                                                  {"opener", 3},
                                                  {"path", 8},
                                                  {"resources", 1},
                                                  {"shell", 1},
                                                  {"tray", 12},
                                                  {"updater", 4},
                                                  {"webview", 5},
                                                  {"window", 36}}));
}

TEST(OtherConfigurations, UpdaterWithoutEndpointsIsDisabled) {
    // In turn: no updater at all, an empty list, a string where a list belongs, a list where the
    // object belongs, and an object without endpoints. Wrong types must give the same status as
    // missing data and must not throw.
    for (const char* settings :
         {R"({})", R"({"updater":{"endpoints":[]}})", R"({"updater":{"endpoints":"https://x"}})",
          R"({"updater":[]})", R"({"updater":{}})"}) {
        EXPECT_EQ(updater_status(nlohmann::json::parse(settings)), "endpoints disabled")
            << settings;
    }
    auto config = nlohmann::json::parse(embedded::kAppConfigJson);
    // The same case through the whole build: an empty list disables the updater but does not make
    // the build fail.
    config["plugins"]["updater"]["endpoints"] = nlohmann::json::array();
    const auto context =
        build_app_context_from(config.dump(), embedded::kCapabilitiesJson, nullptr);
    EXPECT_EQ(updater_status(context.config.plugin_settings), "endpoints disabled");
}

TEST(OtherConfigurations, MalformedDataFailsTheBuild) {
    auto config = nlohmann::json::parse(embedded::kAppConfigJson);
    // A version needs three numbers, so two must stop the build.
    config["version"] = "0.1";
    EXPECT_THROW(build_app_context_from(config.dump(), embedded::kCapabilitiesJson, nullptr),
                 std::runtime_error);
    // For missing fields the kind of exception is left open; it only matters that no context comes
    // back.
    EXPECT_ANY_THROW(build_app_context_from("{}", embedded::kCapabilitiesJson, nullptr));
    EXPECT_ANY_THROW(
        build_app_context_from(embedded::kAppConfigJson, R"({"windows":[]})", nullptr));
}

} // namespace
} // namespace quillarby::desktop
