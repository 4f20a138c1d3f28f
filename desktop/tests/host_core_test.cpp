#include "fakes.h"
#include "host_core.h"
#include "large_stack_thread.h"
#include "std_file_system.h"

#include <gtest/gtest.h>
#include <pthread.h>

namespace quillarby::desktop {
namespace {

class Core : public ::testing::Test {
protected:
    Core() { platform.windows.windows["main"] = &main; }

    testing::FakeWindow main;
    testing::FakePlatform platform;
    HostCore core{build_app_context(nullptr), platform.services()};
};

TEST_F(Core, SecondInstanceBringsMainForwardAndAnnouncesIt) {
    main.minimized = true;
    core.on_second_instance({"quillarby_desktop", "--flag", "file.wav"}, "/somewhere");
    EXPECT_EQ(main.calls, (std::vector<std::string>{"show", "unminimize", "set_focus"}));
    ASSERT_EQ(platform.events.emitted.size(), 1u);
    EXPECT_EQ(platform.events.emitted[0].target, "");
    EXPECT_EQ(platform.events.emitted[0].event, "single-instance");
    EXPECT_TRUE(platform.events.emitted[0].payload.is_null());
}

TEST_F(Core, SecondInstanceIgnoresAFailedEmitAndAMissingWindow) {
    platform.events.fail = true;
    platform.windows.windows.clear();
    EXPECT_NO_THROW(core.on_second_instance({}, ""));
    EXPECT_TRUE(platform.events.emitted.empty());
    ASSERT_EQ(platform.events.failed.size(), 1u) << "the event was tried once";
    EXPECT_EQ(platform.events.failed[0].event, "single-instance");
}

TEST_F(Core, SetupFailureStopsWithTheSetupMessage) {
    testing::FakeTray tray;
    tray.icon_result = failure("tray unavailable");
    core.seams().tray = &tray;
    EXPECT_EQ(testing::stop_message([&] { core.setup_or_stop(); }),
              "Failed to setup app: error encountered during setup hook: tray unavailable");
    tray.icon_result = {};
    EXPECT_EQ(testing::stop_message([&] { core.setup_or_stop(); }), std::nullopt);
}

TEST_F(Core, InvokeRoutesToTheDispatcher) {
    std::vector<CommandOutcome> answers;
    core.invoke({"main", true}, "get_shell_status", nullptr,
                [&](CommandOutcome outcome) { answers.push_back(outcome); });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0],
              CommandOutcome(R"({"tray":true,"globalShortcut":"","updater":"endpoints disabled",)"
                             R"("singleInstance":true})"));
}

TEST_F(Core, PathsAndUpdateComparator) {
    platform.environment.roaming = "/r";
    platform.environment.variables["QUILLARBY_APP_DIR"] = "/a";
    EXPECT_EQ(core.app_data_dir(), "/a");
    EXPECT_EQ(core.window_state_path(),
              std::filesystem::path("/r/com.quillarby.desktop/main-window-state.json"));
    EXPECT_TRUE(core.accept_update(SemVer{0, 1, 7, "beta.3", ""}));
    EXPECT_FALSE(core.accept_update(SemVer{0, 1, 7, "beta.2", ""}));
}

TEST(ContextThread, BuildsOnAThreadWithAnEightMebibyteStack) {
    std::size_t stack_size = 0;
    const auto context = build_app_context_on_thread([&] {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstacksize(&attributes, &stack_size);
            pthread_attr_destroy(&attributes);
        }
        return build_app_context(nullptr);
    });
    EXPECT_EQ(context.config.identifier, "com.quillarby.desktop");
    EXPECT_GE(stack_size, kContextThreadStackBytes);
    EXPECT_LT(stack_size, 2 * kContextThreadStackBytes);
}

TEST(ContextThread, AFailingBuilderStopsTheProgramWithItsMessage) {
    EXPECT_EQ(testing::stop_message([] {
                  (void)build_app_context_on_thread(
                      []() -> AppContext { throw std::runtime_error("bad configuration"); });
              }),
              "bad configuration\nthe generated application context failed during its creation");
}

TEST(ContextThread, AThreadThatCannotBeCreatedNamesTheStack) {
    // A stack reservation larger than any address space cannot be created.
    const auto error =
        run_on_thread_with_stack(static_cast<std::size_t>(-1) & ~std::size_t{4095}, [] {});
    ASSERT_FALSE(error);
    EXPECT_TRUE(error.error().starts_with("unable to create thread with ")) << error.error();
    EXPECT_NE(error.error().find("MiB stack: "), std::string::npos) << error.error();
    EXPECT_NE(error.error().find(" (os error "), std::string::npos) << error.error();
}

TEST(StopProgram, DefaultWritesTheMessageAndExitsWith101) {
    EXPECT_EXIT(stop_program("sidecar endpoint mutex poisoned"),
                ::testing::ExitedWithCode(kFatalExitCode), "^sidecar endpoint mutex poisoned\n$");
}

TEST(StopProgram, TheMessageIsAlsoShownWhereThePlatformShowsIt) {
    // A GUI program may have no standard error: the platform's notice (a message box) shows the
    // message too, once the line is written, and the program still ends with 101.
    EXPECT_EXIT(
        {
            set_fatal_notice([](std::string_view message) {
                print_diagnostic_line("shown: " + std::string(message));
            });
            stop_program("Release sidecar integrity digest is missing or invalid.");
        },
        ::testing::ExitedWithCode(kFatalExitCode),
        "^Release sidecar integrity digest is missing or invalid.\nshown: Release sidecar "
        "integrity digest is missing or invalid.\n$");
}

TEST(PoisonableMutex, AFailureWhileHoldingPoisonsTheLock) {
    PoisonableMutex<int> value(1);
    **value.lock() = 2;
    EXPECT_EQ(**value.lock(), 2);
    try {
        auto guard = value.lock();
        **guard = 3;
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(value.lock());
    EXPECT_EQ(testing::stop_message([&] { (void)value.lock_or_stop("value mutex poisoned"); }),
              "value mutex poisoned");
}

} // namespace
} // namespace quillarby::desktop
