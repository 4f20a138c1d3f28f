// The `write_text_file` command's writing on Windows: the file is written in place, exactly, and
// a failure carries the system's message and error code.

#include "utf16_text.h"
#include "win32_error_text.h"
#include "win32_file_system.h"
#include "write_text_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace quillarby::desktop::windows_host {
namespace {

namespace fs = std::filesystem;

// The folder carries the process id, so test programs running side by side do not share it. Tests
// within one process reuse the name in turn, as TearDown removes the folder.
class WriteTextFile : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        folder_ = fs::path(temp) / ("quillarby-write-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(folder_);
    }
    // Only one test makes hidden.txt; in the other the attribute call fails without effect. The
    // error-code form of remove_all keeps a failed removal from throwing out of TearDown.
    void TearDown() override {
        std::error_code ignored;
        SetFileAttributesW((folder_ / "hidden.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(folder_, ignored);
    }
    // Reads in binary mode, as a text-mode read would turn CR LF into LF and hide a changed line
    // end.
    std::string text_of(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string utf8(const fs::path& path) const { return utf8_from_wide(path.wstring()); }

    fs::path folder_;
    Win32FileSystem files;
};

TEST_F(WriteTextFile, FailuresCarryTheSystemsMessageAndCode) {
    struct Case {
        fs::path path;
        DWORD code;
    };
    // In the first case the parent folder does not exist, which gives "path not found" and not
    // "file not found". In the second the path is itself a folder, which cannot be opened as a
    // file to write.
    const Case cases[] = {
        {folder_ / "missing" / "export.qblearn", ERROR_PATH_NOT_FOUND},
        {folder_, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        const std::string given = utf8(c.path);
        const Result<> written = write_text_file(files, given, "{}");
        ASSERT_FALSE(written) << given;
        EXPECT_EQ(written.error(), "Unable to write " + given + ": " + win32_error_text(c.code));
    }
    // The failed write must not have created the parent folder on its way.
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

TEST_F(WriteTextFile, WritesTheBytesInPlace) {
    // The old content is longer than the new, so bytes left behind by a write that does not cut
    // the file would show.
    const fs::path path = folder_ / "export.qblearn";
    { std::ofstream(path, std::ios::binary) << std::string(1000, 'x'); }
    // The literal is split because the "e" after \x9F would be read as a further hex digit of the
    // escape. The text mixes CR LF and LF, and both must stay as they are.
    const std::string contents = "{\"name\": \"Stra\xC3\x9F"
                                 "e\"}\r\nline\n";
    ASSERT_TRUE(write_text_file(files, utf8(path), contents));
    EXPECT_EQ(text_of(path), contents);
    ASSERT_TRUE(write_text_file(files, utf8(path), ""));
    EXPECT_EQ(text_of(path), "");

    // A hidden file is written as it is and stays hidden.
    const fs::path hidden = folder_ / "hidden.txt";
    { std::ofstream(hidden, std::ios::binary) << "old content"; }
    // Windows refuses to recreate a hidden file with CREATE_ALWAYS unless the hidden attribute is
    // passed again, so a writer that simply recreates its file would fail here.
    ASSERT_TRUE(SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(write_text_file(files, utf8(hidden), "new"));
    EXPECT_EQ(text_of(hidden), "new");
    EXPECT_NE(GetFileAttributesW(hidden.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

} // namespace
} // namespace quillarby::desktop::windows_host
