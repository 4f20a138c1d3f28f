// The program's one assembly (desktop_host.h) on this platform's list of pieces: every own
// command and every operation the pages call has a body of its own, and a piece a platform
// declares unavailable answers its reason instead of leaving its command out.

#include "desktop_host.h"
#include "fakes.h"
#include "page_bridge/command_names.h"
#include "platform_piece_list.h"
#include "std_file_system.h"

#include <chrono>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <type_traits>

namespace quillarby::desktop::testing {
namespace {

// A platform names every piece: leaving one out does not compile.
static_assert(!std::is_default_constructible_v<PlatformPieces>);
static_assert(!std::is_default_constructible_v<Piece<std::unique_ptr<TrayIcon>>>);

// The program's own commands, as the pages call them.
const std::vector<std::string> kOwnCommands{
    "get_shell_status",         "get_sidecar_endpoint", "write_text_file",
    "copy_files_to_directory",  "send_feedback",        "open_chat_window",
    "replace_global_shortcuts", "tray_menu_ready",      "tray_menu_set_height",
    "tray_menu_action",
};

// The operations the pages call, by their core names, read from the pages' own list.
std::vector<std::string> page_operations() {
    std::ifstream file(QUILLARBY_HOST_COMMAND_NAMES);
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    const std::regex wire_name("'(plugin:[a-z_]+\\|[a-z_]+)'");
    std::set<std::string> names;
    for (auto match = std::sregex_iterator(source.begin(), source.end(), wire_name);
         match != std::sregex_iterator(); ++match) {
        names.insert(operation_name((*match)[1].str()));
    }
    return {names.begin(), names.end()};
}

struct PlatformFakes {
    FakeWindows windows;
    StdFileSystem files;
    FakeEnvironment environment;
    FakeEventLoop loop;
    FakeDisplays displays;
    PlatformServices services() {
        return PlatformServices{windows, files, environment, loop, displays};
    }
};

const std::string kDigest(64, 'a');

// Calls `name` from the main page and waits for its answer (task bodies answer on other threads).
CommandOutcome call(DesktopHost& host, FakeEventLoop& loop, const std::string& name,
                    nlohmann::json args) {
    auto answer = std::make_shared<std::promise<CommandOutcome>>();
    auto answered = answer->get_future();
    host.core().invoke(CommandCaller{"main", true}, name, std::move(args),
                       [answer](CommandOutcome outcome) { answer->set_value(std::move(outcome)); });
    for (int turn = 0; turn < 500; ++turn) {
        loop.run_posted();
        if (answered.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) {
            return answered.get();
        }
    }
    ADD_FAILURE() << name << " never answered";
    return failure("no answer");
}

std::string error_of(const CommandOutcome& outcome) {
    return outcome ? std::string() : outcome.error();
}

TEST(HostAssembly, EveryCommandAndPageOperationHasABodyOnThisPlatformsPieces) {
    PlatformFakes platform;
    DesktopHost host(build_app_context(nullptr), platform.services(), tested_platform_pieces(),
                     kDigest);

    const auto operations = page_operations();
    // The pages' list names the window, event, opener, dialog, drag and updater operations.
    ASSERT_GE(operations.size(), 18U);
    for (const auto& operation : operations) {
        EXPECT_TRUE(host.core().has_body(operation)) << operation;
    }
    for (const auto& command : kOwnCommands) {
        EXPECT_TRUE(host.core().has_body(command)) << command;
        // Without arguments a body answers its own argument error (or its result); only a
        // missing body answers that the command is not available.
        if (command != "open_chat_window") {
            EXPECT_NE(error_of(call(host, platform.loop, command, nlohmann::json::object())),
                      "Command " + command + " is not available");
        }
    }
}

TEST(HostAssembly, APieceDeclaredUnavailableAnswersItsReason) {
    PlatformFakes platform;
    PlatformPieces pieces{
        .tray_icon = Unavailable{"no tray here"},
        .hotkeys = Unavailable{"no hot keys here"},
        .drag_source = Unavailable{"no drags here"},
        .copy_files = Unavailable{"no copies here"},
        .https_clients = Unavailable{"no feedback here"},
        .updater = Unavailable{"no updates here"},
        .sidecar = Unavailable{"no sidecar here"},
        .opener = Unavailable{"no opener here"},
        .dialogs = Unavailable{"no dialogs here"},
    };
    DesktopHost host(build_app_context(nullptr), platform.services(), std::move(pieces), kDigest);

    for (const auto& name : kOwnCommands) {
        EXPECT_TRUE(host.core().has_body(name)) << name;
    }
    for (const auto& operation : page_operations()) {
        EXPECT_TRUE(host.core().has_body(operation)) << operation;
    }
    const struct {
        std::string name;
        nlohmann::json args;
        std::string error;
    } cases[] = {
        {"copy_files_to_directory",
         {{"paths", {"/a.wav"}}, {"destination", "/out"}},
         "no copies here"},
        {"send_feedback",
         {{"kind", "bug"}, {"subject", "Hello"}, {"message", "World"}},
         "FEEDBACK_UNAVAILABLE"},
        {"updater:check", nlohmann::json::object(), "no updates here"},
        {"opener:open_url", {{"url", "https://example.com/"}}, "no opener here"},
    };
    for (const auto& [name, args, error] : cases) {
        EXPECT_EQ(error_of(call(host, platform.loop, name, args)), error) << name;
    }
    // The shell status never calls an updater ready that the platform does not have.
    const auto status = call(host, platform.loop, "get_shell_status", nullptr);
    ASSERT_TRUE(status.has_value()) << status.error();
    EXPECT_EQ(nlohmann::json::parse(*status)["updater"], "endpoints disabled");
    // A start-up step that needs a missing piece fails with its reason.
    const auto setup = host.core().setup();
    ASSERT_FALSE(setup.has_value());
    EXPECT_NE(setup.error().find("no tray here"), std::string::npos) << setup.error();
}

TEST(HostAssembly, ThisPlatformHasEveryPiece) {
    const PlatformPieces pieces = tested_platform_pieces();
    const struct {
        const char* name;
        const Unavailable* unavailable;
    } cases[] = {
        {"tray_icon", pieces.tray_icon.unavailable()},
        {"hotkeys", pieces.hotkeys.unavailable()},
        {"drag_source", pieces.drag_source.unavailable()},
        {"copy_files", pieces.copy_files.unavailable()},
        {"https_clients", pieces.https_clients.unavailable()},
        {"updater", pieces.updater.unavailable()},
        {"sidecar", pieces.sidecar.unavailable()},
        {"opener", pieces.opener.unavailable()},
        {"dialogs", pieces.dialogs.unavailable()},
    };
    for (const auto& [name, unavailable] : cases) {
        EXPECT_EQ(unavailable, nullptr) << name << ": " << unavailable->reason;
    }
}

TEST(HostAssembly, ThePlatformsFileCopyCopiesAndItsUpdaterIsReady) {
    PlatformFakes platform;
    DesktopHost host(build_app_context(nullptr), platform.services(), tested_platform_pieces(),
                     kDigest);

    // The copy goes through this platform's file access, not an unavailable body.
    TempDir folder;
    const auto source = folder.path() / "kick.wav";
    std::ofstream(source, std::ios::binary) << "RIFF";
    const auto destination = folder.path() / "out";
    std::filesystem::create_directory(destination);
    const auto copied = call(host, platform.loop, "copy_files_to_directory",
                             {{"paths", {source.string()}}, {"destination", destination.string()}});
    ASSERT_TRUE(copied.has_value()) << copied.error();
    std::ifstream target(destination / "kick.wav", std::ios::binary);
    std::string bytes;
    std::getline(target, bytes);
    EXPECT_EQ(bytes, "RIFF");

    // The built-in configuration lists one update endpoint, and this platform has an updater.
    const auto status = call(host, platform.loop, "get_shell_status", nullptr);
    ASSERT_TRUE(status.has_value()) << status.error();
    EXPECT_EQ(nlohmann::json::parse(*status)["updater"], "ready");
}

TEST(HostAssembly, ThePlatformsFeedbackPieceMakesHttpsClients) {
    const AppContext context = build_app_context(nullptr);
    StderrLog log;
    const feedback::HttpsClientFactory clients =
        tested_platform_pieces().https_clients.make(PieceContext{context, log});
    ASSERT_TRUE(clients);
    EXPECT_NE(clients(), nullptr);
}

} // namespace
} // namespace quillarby::desktop::testing
