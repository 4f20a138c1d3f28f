// The file copy command's worker over the Windows file access, in temporary folders under wine:
// numbered names, nothing in the folder overwritten, bad destinations and failing sources with
// the system's messages, sources that other programs hold open or delete meanwhile, and two
// calls at once into one folder.

#include "../copy_files_checks.h"
#include "win32_copy_file_system.h"
#include "win32_error_text.h"
#include "win32_handle.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <windows.h>

namespace quillarby::desktop::windows_host {
namespace {

namespace fs = std::filesystem;

using namespace testing::copy_checks;

// Checks the copy command against real files: a test lays out sources and a destination under its
// own temporary folder, runs the command, then compares both the returned result and what lies on
// disk. The local tests go through the source and copy helpers, while cases that need no Windows
// calls of their own hand the same command to the shared checks. One file access object serves the
// whole test, so calls made at once share it. The folder tree is rebuilt before each test and
// removed after it.
class Win32CopyFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Process ids come round again, so a run that was cut short may have left a tree of the
        // same name. Removing a path that does not exist is no error.
        fs::remove_all(root);
        fs::create_directories(sources);
        fs::create_directories(destination);
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a file that cannot be deleted does not
        // fail a test that has already passed.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // The name is taken as UTF-8, whatever the narrow code page is.
    fs::path source(const std::string& name, const std::string& content) {
        const auto path = sources / fs::u8path(name);
        write_file(path, content);
        return path;
    }

    // A failed Result means that the whole call was refused; sources that fail one by one are
    // listed in the failures of a successful one.
    Result<CopyResult> copy(const std::vector<fs::path>& paths, const fs::path& into) {
        return copy_with(files)(paths, into);
    }

    // The process id keeps test runs at the same time apart, the test's name keeps the tests of
    // one run apart. The fixture is constructed for a running test, so there is a current test to
    // ask.
    fs::path root = fs::temp_directory_path() /
                    ("quillarby-copy-" + std::to_string(GetCurrentProcessId()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Both folders are built from root, so they must stay declared after it.
    fs::path sources = root / "sources";
    fs::path destination = root / "destination";
    Win32CopyFileSystem files;
};

TEST_F(Win32CopyFiles, LaterCopiesOfOneNameGetTheNextNumber) {
    check_later_copies_are_numbered(copy_with(files), sources, destination);
}

// Each number up to 3 is taken in a different way: rain.wav by a plain file, (2) by a file in
// other case, (3) by a folder. The copy must therefore land on "rain (4).wav".
TEST_F(Win32CopyFiles, NothingInTheFolderIsOverwritten) {
    const auto from = source("rain.wav", "new");
    write_file(destination / "rain.wav", "old");
    // Names differ from the source's only in case: the same file to the system.
    write_file(destination / "RAIN (2).WAV", "old too");
    fs::create_directory(destination / "rain (3).wav");

    const auto result = copy({from}, destination);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->copied, std::vector<std::string>{text(destination / "rain (4).wav")});
    EXPECT_EQ(read_file(destination / "rain.wav"), "old");
    EXPECT_EQ(read_file(destination / "RAIN (2).WAV"), "old too");
    EXPECT_EQ(read_file(destination / "rain (4).wav"), "new");
}

// The nested destination lacks its parent too, which the system reports as ERROR_PATH_NOT_FOUND;
// ERROR_FILE_NOT_FOUND is its answer when just the last part is missing.
TEST_F(Win32CopyFiles, BadDestinationsFailTheWholeCallWithTheSystemsMessage) {
    check_bad_destinations_copy_nothing(
        copy_with(files), root, destination, source("rain.wav", "sound"),
        win32_error_text(ERROR_FILE_NOT_FOUND), root / "missing" / "sub",
        win32_error_text(ERROR_PATH_NOT_FOUND));
}

// The two failing sources stand between two good ones, so a copy that stopped at the first failure
// would lose last.wav.
TEST_F(Win32CopyFiles, FailingSourcesAreListedAndTheOthersCopied) {
    const auto first = source("first.wav", "one");
    const auto last = source("last.wav", "two");
    const auto folder = sources / "a folder";
    fs::create_directory(folder);
    const auto missing = sources / "missing.wav";
    const auto result = copy({first, folder, missing, last}, destination);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->copied, (std::vector<std::string>{text(destination / "first.wav"),
                                                        text(destination / "last.wav")}));
    // Failures come in the order of the sources. The folder is refused with a text of the
    // command's own, without a system code.
    const std::vector<CopyFailure> expected{
        {text(folder), "Source is not a file: " + text(folder)},
        {text(missing),
         "Unable to open source " + text(missing) + ": " + win32_error_text(ERROR_FILE_NOT_FOUND)},
    };
    EXPECT_EQ(result->failures, expected);
    // The failing sources must leave no empty or partial file behind.
    EXPECT_EQ(names_in(destination), (std::vector<std::string>{"first.wav", "last.wav"}));
}

TEST_F(Win32CopyFiles, SourcesStayOpenToOtherProgramsWhileTheyAreCopied) {
    // Three whole chunks and a short one of 99 bytes, so the copy has to loop and to end on a
    // partial read.
    const std::string content = pattern(3 * kCopyChunkSize + 99);
    const auto recording = source("recording.wav", content);
    // Another program is still writing the file (and lets others read and write it).
    const UniqueHandle writer(CreateFileW(recording.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(writer);
    // The writer's handle is still open here. Windows refuses a new open that does not share the
    // access others already have, so the source must be opened with writing shared.
    const auto result = copy({recording}, destination);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->failures.empty());
    EXPECT_EQ(read_file(destination / "recording.wav"), content);

    // While a copy holds its source, others may still write, rename and delete it.
    const auto held = files.open_source(source("held.wav", "held"));
    ASSERT_TRUE(held);
    // Sharing is checked both ways: this open asks for writing, which the held source must share.
    // It shares deletion itself, or it would block the rename and the delete below.
    const UniqueHandle other_writer(
        CreateFileW((sources / "held.wav").c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    0, nullptr));
    EXPECT_TRUE(other_writer) << last_error_text();
    EXPECT_TRUE(MoveFileW((sources / "held.wav").c_str(), (sources / "renamed.wav").c_str()) !=
                FALSE)
        << last_error_text();
    EXPECT_TRUE(DeleteFileW((sources / "renamed.wav").c_str()) != FALSE) << last_error_text();
}

TEST_F(Win32CopyFiles, TwoCallsAtOnceIntoOneFolderTakeDifferentNames) {
    // Five chunks make each copy take several reads and writes, which gives the calls time to
    // overlap.
    const auto from = source("take.wav", pattern(5 * kCopyChunkSize));
    check_calls_at_once_take_different_names(copy_with(files), from, destination, 10, 2);
}

} // namespace
} // namespace quillarby::desktop::windows_host
