// The per-user single-instance channel: the first claim holds it, a later claim hands its command
// line over and is told so, and a folder that others could reach is refused.

#include "single_instance.h"

#include <atomic>
#include <filesystem>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quillarby::desktop::linux_host {
namespace {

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

TEST_F(SingleInstanceTest, SecondClaimHandsOverItsCommandLine) {
    auto first = SingleInstance::claim(folder_, HandOff{{"first"}, "/"});
    ASSERT_TRUE(std::holds_alternative<SingleInstance::Primary>(first));
    auto& instance = *std::get<SingleInstance::Primary>(first).instance;
    struct stat info {};
    ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    std::optional<HandOff> received;
    instance.listen([&](const HandOff& hand_off) { received = hand_off; });

    std::atomic<bool> done{false};
    std::variant<SingleInstance::Primary, SingleInstance::HandedOver, std::string> second;
    std::thread launcher([&] {
        second = SingleInstance::claim(folder_, HandOff{{"quillarby_desktop", "--x"}, "/work"});
        done = true;
    });
    while (!done) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    launcher.join();
    EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(second));
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->args, (std::vector<std::string>{"quillarby_desktop", "--x"}));
    EXPECT_EQ(received->working_directory, "/work");
}

TEST_F(SingleInstanceTest, ClaimAfterTheFirstEndedIsPrimaryAgain) {
    {
        auto first = SingleInstance::claim(folder_, HandOff{});
        ASSERT_TRUE(std::holds_alternative<SingleInstance::Primary>(first));
    }
    auto again = SingleInstance::claim(folder_, HandOff{});
    EXPECT_TRUE(std::holds_alternative<SingleInstance::Primary>(again));
}

TEST_F(SingleInstanceTest, RefusesAFolderOthersCanReach) {
    ASSERT_EQ(::mkdir(folder_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    auto outcome = SingleInstance::claim(folder_, HandOff{});
    ASSERT_TRUE(std::holds_alternative<std::string>(outcome));
    EXPECT_NE(std::get<std::string>(outcome).find("not a private folder"), std::string::npos);
}

TEST_F(SingleInstanceTest, RefusesALinkInPlaceOfTheFolder) {
    const auto elsewhere = root_ / "elsewhere";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    std::filesystem::create_directory_symlink(elsewhere, folder_);
    auto outcome = SingleInstance::claim(folder_, HandOff{});
    EXPECT_TRUE(std::holds_alternative<std::string>(outcome));
}

} // namespace
} // namespace quillarby::desktop::linux_host
