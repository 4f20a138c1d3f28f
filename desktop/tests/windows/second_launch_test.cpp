// A second launch of the program hands its command line over to the running instance and ends
// with exit code 0; the running instance receives the hand-off on its UI thread. The program's
// path comes from CTest.

#include "utf16_text.h"
#include "win32_event_loop.h"
#include "win32_handle.h"
#include "win32_single_instance.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace quillarby::desktop::windows_host {
namespace {

using namespace std::chrono_literals;

// Has to equal the identifier the launched program claims under. With a different one the program
// would find no running instance, and the loop below would end only through its timer.
constexpr char program_identifier[] = "com.quillarby.desktop";

TEST(SecondLaunch, HandsOverAndEndsWithZero) {
    const char* program = std::getenv("QUILLARBY_DESKTOP_EXE");
    ASSERT_NE(program, nullptr) << "QUILLARBY_DESKTOP_EXE is not set";
    auto loop = Win32EventLoop::create();
    ASSERT_TRUE(loop.has_value()) << loop.error();
    auto first = Win32SingleInstance::claim(program_identifier, HandOff{});
    ASSERT_TRUE(first.has_value()) << first.error();
    ASSERT_TRUE(std::holds_alternative<Win32SingleInstance::Primary>(*first));
    std::vector<HandOff> received;
    // Listening begins before the process is created, so the hand-off cannot arrive while nobody
    // receives it.
    std::get<Win32SingleInstance::Primary>(*first).instance->listen(
        **loop, [&](const HandOff& hand_off) {
            received.push_back(hand_off);
            (*loop)->request_exit(0);
        });

    // The quotes keep a path with spaces together as one argument, which the count of two
    // arguments below relies on. CreateProcessW may write into the command line, hence a
    // modifiable string.
    std::wstring command = L"\"" + wide_from_utf8(program) + L"\" --from-test";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    const UniqueHandle process_handle(process.hProcess);
    const UniqueHandle thread_handle(process.hThread);

    // Ends the loop with 1 after 20 seconds without a hand-off, so the test fails instead of
    // hanging.
    const auto give_up = (*loop)->start_timer(20000ms, false, [&] { (*loop)->request_exit(1); });
    EXPECT_EQ((*loop)->run(), 0);
    (*loop)->cancel_timer(give_up);
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    // Starts at a value other than the expected 0, so a failed query cannot pass as success.
    DWORD exit_code = 999;
    GetExitCodeProcess(process.hProcess, &exit_code);
    EXPECT_EQ(exit_code, 0u);
    ASSERT_EQ(received.size(), 1u);
    ASSERT_EQ(received[0].args.size(), 2u);
    EXPECT_EQ(received[0].args[1], "--from-test");
    EXPECT_FALSE(received[0].working_directory.empty());
}

} // namespace
} // namespace quillarby::desktop::windows_host
