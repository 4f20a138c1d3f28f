// One instance per user logon: a second claim lets the first take the foreground and hands over
// to it, whose receiver gets the hand-off on the UI thread; a line that is not a hand-off is
// ignored.

#include "utf16_text.h"
#include "win32_event_loop.h"
#include "win32_single_instance.h"

#include <gtest/gtest.h>
#include <vector>

namespace quillarby::desktop::windows_host {
namespace {

using namespace std::chrono_literals;

/// A name of its own for every test, so runs never meet each other's instances.
std::string unique_identifier(const char* test) {
    return std::string("quillarby-test-") + test + "-" + std::to_string(GetCurrentProcessId());
}

/// Writes raw bytes to the running instance's pipe, as a foreign client would.
void write_raw(const std::string& identifier, const std::string& bytes) {
    const std::wstring name = Win32SingleInstance::pipe_name(identifier);
    HANDLE pipe = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && pipe == INVALID_HANDLE_VALUE; ++attempt) {
        pipe = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) {
            WaitNamedPipeW(name.c_str(), 100);
        }
    }
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Waits until the instance has read the bytes, as a launch handing over does.
    FlushFileBuffers(pipe);
    CloseHandle(pipe);
}

struct Received {
    std::vector<HandOff> hand_offs;
    std::vector<DWORD> threads;
};

TEST(Win32SingleInstance, ASecondClaimHandsOverToTheFirst) {
    auto loop = Win32EventLoop::create();
    ASSERT_TRUE(loop.has_value()) << loop.error();
    const std::string identifier = unique_identifier("handover");
    auto first = Win32SingleInstance::claim(identifier, HandOff{{"first"}, "C:\\"});
    ASSERT_TRUE(first.has_value()) << first.error();
    ASSERT_TRUE(std::holds_alternative<Win32SingleInstance::Primary>(*first));
    auto& instance = std::get<Win32SingleInstance::Primary>(*first).instance;

    Received received;
    instance->listen(**loop, [&](const HandOff& hand_off) {
        received.hand_offs.push_back(hand_off);
        received.threads.push_back(GetCurrentThreadId());
        (*loop)->request_exit(0);
    });
    const HandOff second_launch{{"quillarby_desktop.exe", "--flag", "ünïcode"}, "C:\\work dir"};
    std::vector<DWORD> allowed;
    const auto second = Win32SingleInstance::claim(
        identifier, second_launch, [&](DWORD process) { allowed.push_back(process); });
    // The running instance (this process, here) may come to the front once the line arrives.
    EXPECT_EQ(allowed, std::vector<DWORD>{GetCurrentProcessId()});
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_TRUE(std::holds_alternative<Win32SingleInstance::HandedOver>(*second));

    const auto give_up = (*loop)->start_timer(5000ms, false, [&] { (*loop)->request_exit(1); });
    EXPECT_EQ((*loop)->run(), 0);
    (*loop)->cancel_timer(give_up);
    ASSERT_EQ(received.hand_offs.size(), 1u);
    EXPECT_EQ(received.hand_offs[0], second_launch);
    EXPECT_EQ(received.threads[0], GetCurrentThreadId());
}

TEST(Win32SingleInstance, LinesThatAreNotHandOffsAreIgnored) {
    auto loop = Win32EventLoop::create();
    ASSERT_TRUE(loop.has_value()) << loop.error();
    const std::string identifier = unique_identifier("malformed");
    auto first = Win32SingleInstance::claim(identifier, HandOff{});
    ASSERT_TRUE(first.has_value()) << first.error();
    auto& instance = std::get<Win32SingleInstance::Primary>(*first).instance;
    std::vector<HandOff> received;
    instance->listen(**loop, [&](const HandOff& hand_off) {
        received.push_back(hand_off);
        if (hand_off.working_directory == "last") {
            (*loop)->request_exit(0);
        }
    });
    const std::string malformed[] = {
        "not json\n",
        "{\"args\": \"one\", \"cwd\": \"x\"}\n",
        "{\"args\": [1], \"cwd\": \"x\"}\n",
        "{\"args\": [], \"cwd\": \"no line feed\"}",
        std::string(70 * 1024, '[') + "\n",
    };
    for (const std::string& bytes : malformed) {
        write_raw(identifier, bytes);
    }
    write_raw(identifier, "{\"args\": [\"a\"], \"cwd\": \"last\"}\n");
    const auto give_up = (*loop)->start_timer(5000ms, false, [&] { (*loop)->request_exit(1); });
    EXPECT_EQ((*loop)->run(), 0);
    (*loop)->cancel_timer(give_up);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (HandOff{{"a"}, "last"}));
}

TEST(Win32SingleInstance, AnEndedInstanceLeavesTheNextLaunchPrimary) {
    const std::string identifier = unique_identifier("ended");
    {
        auto first = Win32SingleInstance::claim(identifier, HandOff{});
        ASSERT_TRUE(first.has_value()) << first.error();
        ASSERT_TRUE(std::holds_alternative<Win32SingleInstance::Primary>(*first));
    }
    auto again = Win32SingleInstance::claim(identifier, HandOff{});
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_TRUE(std::holds_alternative<Win32SingleInstance::Primary>(*again));
}

} // namespace
} // namespace quillarby::desktop::windows_host
