#include "fakes.h"
#include "std_file_system.h"

#include <fstream>
#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

namespace fs = std::filesystem;

using testing::read_text;

class WholeFileWrite : public ::testing::Test {
protected:
    testing::TempDir dir;
    StdFileSystem files;
};

TEST_F(WholeFileWrite, ReplacesContentAndLeavesNoTemporaryFile) {
    const auto path = dir.path() / "state.json";
    ASSERT_EQ(files.write_file_whole(path, "first, long content"), Result<>());
    ASSERT_EQ(files.write_file_whole(path, "second"), Result<>());
    EXPECT_EQ(read_text(path), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
    EXPECT_EQ(files.read_file(path), "second");
    EXPECT_EQ(files.read_file(dir.path() / "missing"), std::nullopt);
}

TEST_F(WholeFileWrite, KeepsTheOldFileWhenTheReplacementFails) {
    // The target's name is taken by a non-empty folder: the rename fails, nothing is lost.
    const auto path = dir.path() / "taken";
    fs::create_directories(path / "inside");
    const auto error = files.write_file_whole(path, "new");
    ASSERT_FALSE(error);
    EXPECT_TRUE(error.error().ends_with(")")) << error.error();
    EXPECT_NE(error.error().find(" (os error "), std::string::npos) << error.error();
    EXPECT_TRUE(fs::is_directory(path / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
}

TEST_F(WholeFileWrite, WritesThroughASymbolicLinkAndKeepsPermissions) {
    const auto target = dir.path() / "real.txt";
    const auto link = dir.path() / "link.txt";
    std::ofstream(target) << "old";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(target, link);
    ASSERT_EQ(files.write_file_whole(link, "new"), Result<>());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_text(target), "new");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(WholeFileWrite, CreateDirectoriesMakesTheWholeChain) {
    EXPECT_EQ(files.create_directories(dir.path() / "a" / "b" / "c"), Result<>());
    EXPECT_TRUE(fs::is_directory(dir.path() / "a" / "b" / "c"));
    std::ofstream(dir.path() / "file") << "x";
    EXPECT_FALSE(files.create_directories(dir.path() / "file" / "sub"));
}

} // namespace
} // namespace quillarby::desktop
