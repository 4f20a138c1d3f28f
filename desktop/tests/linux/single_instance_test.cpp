// The per-user single-instance channel: the first claim holds it, a later claim hands its command
// line over and is told so, or takes the channel when the running instance ends first, and a
// folder that others could reach is refused.

#include "single_instance.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quillarby::desktop::linux_host {
namespace {

/// A child process that is killed and reaped at the latest when this goes.
class KilledProcess {
public:
    explicit KilledProcess(pid_t pid) : pid_(pid) {}
    ~KilledProcess() { kill_now(); }
    KilledProcess(const KilledProcess&) = delete;
    KilledProcess& operator=(const KilledProcess&) = delete;
    void kill_now() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillarby-instance-XXXXXX";
        root_ = mkdtemp(pattern);
        folder_ = root_ / "channel";
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path root_;
    std::filesystem::path folder_;
};

bool is_primary(const Result<SingleInstance::Claim>& claim) {
    return claim && std::holds_alternative<SingleInstance::Primary>(*claim);
}

bool handed_over(const Result<SingleInstance::Claim>& claim) {
    return claim && std::holds_alternative<SingleInstance::HandedOver>(*claim);
}

TEST_F(SingleInstanceTest, SecondClaimHandsOverItsCommandLine) {
    auto first = SingleInstance::claim(folder_, HandOff{{"first"}, "/"});
    ASSERT_TRUE(is_primary(first));
    auto& instance = *std::get<SingleInstance::Primary>(*first).instance;
    struct stat info {};
    ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    std::optional<HandOff> received;
    instance.listen([&](const HandOff& hand_off) { received = hand_off; });

    std::atomic<bool> done{false};
    Result<SingleInstance::Claim> second = failure("not claimed yet");
    std::thread launcher([&] {
        second = SingleInstance::claim(folder_, HandOff{{"quillarby_desktop", "--x"}, "/work"});
        done = true;
    });
    while (!done) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    launcher.join();
    EXPECT_TRUE(handed_over(second));
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->args, (std::vector<std::string>{"quillarby_desktop", "--x"}));
    EXPECT_EQ(received->working_directory, "/work");
}

TEST_F(SingleInstanceTest, ClaimAfterTheFirstEndedIsPrimaryAgain) {
    {
        auto first = SingleInstance::claim(folder_, HandOff{});
        ASSERT_TRUE(is_primary(first));
    }
    auto again = SingleInstance::claim(folder_, HandOff{});
    EXPECT_TRUE(is_primary(again));
}

TEST_F(SingleInstanceTest, ALaunchWaitingOnAStoppedInstanceThatIsKilledStartsNormally) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t running = ::fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        // The running instance holds the channel until it is killed; stopped, it would not
        // accept a connection anyway (no main loop here, so the child needs nothing of GLib's).
        auto claimed = SingleInstance::claim(folder_, HandOff{});
        if (!is_primary(claimed)) {
            ::_exit(1);
        }
        [[maybe_unused]] const auto written = ::write(ready[1], "r", 1);
        for (;;) {
            ::pause();
        }
    }
    ::close(ready[1]);
    KilledProcess first_instance(running);
    char signal_byte = 0;
    const bool started = ::read(ready[0], &signal_byte, 1) == 1;
    ::close(ready[0]);
    ASSERT_TRUE(started) << "the first instance did not start";
    ASSERT_EQ(::kill(running, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(running, &status, WUNTRACED), running);
    ASSERT_TRUE(WIFSTOPPED(status));

    std::atomic<bool> done{false};
    Result<SingleInstance::Claim> second = failure("not claimed yet");
    std::thread launcher([&] {
        second = SingleInstance::claim(folder_, HandOff{{"quillarby_desktop"}, "/"});
        done = true;
    });
    // The stopped instance accepts the connection in its backlog but never answers.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const bool waited = !done;
    first_instance.kill_now();
    launcher.join();
    EXPECT_TRUE(waited) << "the second launch did not wait for the stopped instance";
    ASSERT_TRUE(is_primary(second))
        << (!second.has_value() ? second.error() : "handed over to a dead instance");

    // The second launch now runs the channel: a third one hands over to it.
    auto& instance = *std::get<SingleInstance::Primary>(*second).instance;
    std::optional<HandOff> received;
    instance.listen([&](const HandOff& hand_off) { received = hand_off; });
    std::atomic<bool> third_done{false};
    Result<SingleInstance::Claim> third = failure("not claimed yet");
    std::thread third_launcher([&] {
        third = SingleInstance::claim(folder_, HandOff{{"third"}, "/"});
        third_done = true;
    });
    while (!third_done) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    third_launcher.join();
    EXPECT_TRUE(handed_over(third));
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->args, std::vector<std::string>{"third"});
}

TEST_F(SingleInstanceTest, RefusesAFolderOthersCanReach) {
    ASSERT_EQ(::mkdir(folder_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    auto outcome = SingleInstance::claim(folder_, HandOff{});
    ASSERT_TRUE(!outcome.has_value());
    EXPECT_NE(outcome.error().find("not a private folder"), std::string::npos);
}

TEST_F(SingleInstanceTest, RefusesALinkInPlaceOfTheFolder) {
    const auto elsewhere = root_ / "elsewhere";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    std::filesystem::create_directory_symlink(elsewhere, folder_);
    auto outcome = SingleInstance::claim(folder_, HandOff{});
    EXPECT_TRUE(!outcome.has_value());
}

} // namespace
} // namespace quillarby::desktop::linux_host
