// `write_text_file` writes the file itself, in place: the file's links, owner and mode stay, the
// folder's permissions do not matter, a file the user may not write is refused with the system's
// text, and a write that fails part-way leaves the file as far as it was written.

#include "fakes.h"
#include "std_file_system.h"
#include "write_text_file.h"

#include <csignal>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillarby::desktop {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempDir;

// The user that the permission cases run as when the tests run as root, who may write any file.
constexpr uid_t kUnprivilegedId = 65534;

/// Runs `action` in a forked child and answers the text it returned, or a text starting with
/// "child: " when the child could not run it. `prepare` runs in the child first and answers an
/// error text when the child cannot be set up.
std::string in_child(const std::function<std::string()>& prepare,
                     const std::function<std::string()>& action) {
    int ends[2];
    if (::pipe(ends) != 0) {
        return "child: no pipe";
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        std::string text = prepare();
        text = text.empty() ? action() : "child: " + text;
        const char* data = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t written = ::write(ends[1], data, left);
            if (written <= 0) {
                break;
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t got; (got = ::read(ends[0], chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (pid < 0 || !WIFEXITED(status)) {
        return "child: did not finish";
    }
    return text;
}

/// The answer of `write_text_file` as a text: "ok" or the error.
std::string write_answer(const fs::path& path, std::string_view contents) {
    StdFileSystem files;
    const auto written = desktop::write_text_file(files, path.string(), contents);
    return written ? std::string("ok") : written.error();
}

class WriteInPlace : public ::testing::Test {
protected:
    void TearDown() override {
        // Let the folder's removal in; a read-only folder would keep its files otherwise.
        std::error_code ignored;
        fs::permissions(dir.path(), fs::perms::owner_all, ignored);
    }

    /// Runs `write_text_file` as a user without the power to override permissions: this user
    /// when it has no such power, else (as root) the unprivileged user, who is given `dir` and
    /// what it holds beforehand.
    std::string write_as_user(const fs::path& path, std::string_view contents) {
        if (::geteuid() != 0) {
            return write_answer(path, contents);
        }
        for (const auto& owned : {dir.path(), path}) {
            if (fs::exists(owned) &&
                ::chown(owned.c_str(), kUnprivilegedId, kUnprivilegedId) != 0) {
                return "child: cannot give " + owned.string() + " away";
            }
        }
        return in_child(
            [] {
                const bool dropped =
                    ::setgroups(0, nullptr) == 0 &&
                    ::setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) == 0 &&
                    ::setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) == 0;
                return dropped ? std::string() : std::string("cannot drop privileges");
            },
            [&] { return write_answer(path, contents); });
    }

    TempDir dir;
};

TEST_F(WriteInPlace, AReadOnlyFileIsRefusedWithTheSystemsTextAndKept) {
    const auto path = dir.path() / "read-only.txt";
    std::ofstream(path) << "kept";
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string answer = write_as_user(path, "replaced");
    ASSERT_FALSE(answer.starts_with("child: ")) << answer;
    EXPECT_EQ(answer, "Unable to write " + path.string() + ": Permission denied (os error 13)");
    EXPECT_EQ(read_text(path), "kept");
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(WriteInPlace, AWritableFileInAReadOnlyFolderIsWritten) {
    const auto path = dir.path() / "writable.txt";
    std::ofstream(path) << "an older and longer content";
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const std::string answer = write_as_user(path, "new");
    ASSERT_FALSE(answer.starts_with("child: ")) << answer;
    EXPECT_EQ(answer, "ok");
    EXPECT_EQ(read_text(path), "new");
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
}

TEST_F(WriteInPlace, LinksStayLinked) {
    const auto original = dir.path() / "original.txt";
    const auto hard_link = dir.path() / "hard-link.txt";
    const auto symbolic_link = dir.path() / "symbolic-link.txt";
    std::ofstream(original) << "old";
    fs::create_hard_link(original, hard_link);
    fs::create_symlink(original, symbolic_link);
    const auto inode = [](const fs::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    const auto original_inode = inode(original);

    EXPECT_EQ(write_answer(hard_link, "through the hard link"), "ok");
    EXPECT_EQ(read_text(original), "through the hard link");
    EXPECT_EQ(fs::hard_link_count(original), 2u);
    EXPECT_EQ(inode(hard_link), original_inode);

    EXPECT_EQ(write_answer(symbolic_link, "through the symbolic link"), "ok");
    EXPECT_TRUE(fs::is_symlink(symbolic_link));
    EXPECT_EQ(read_text(hard_link), "through the symbolic link");
    EXPECT_EQ(inode(original), original_inode);
}

TEST_F(WriteInPlace, AWriteThatFailsPartWayLeavesTheFileAsFarAsItWasWritten) {
    const auto path = dir.path() / "partial.txt";
    std::ofstream(path) << "an old content that the write empties first";
    constexpr rlim_t kLimit = 4096;
    const std::string answer = in_child(
        [] {
            // Past the limit a write fails with "File too large" instead of stopping the child.
            const rlimit limit{kLimit, kLimit};
            const bool limited =
                std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
            return limited ? std::string() : std::string("cannot limit the file size");
        },
        [&] { return write_answer(path, std::string(100'000, 'x')); });
    ASSERT_FALSE(answer.starts_with("child: ")) << answer;
    EXPECT_EQ(answer, "Unable to write " + path.string() + ": File too large (os error 27)");
    const std::string written = read_text(path);
    EXPECT_EQ(written.size(), kLimit);
    EXPECT_EQ(written.find_first_not_of('x'), std::string::npos) << written.substr(0, 60);
}

} // namespace
} // namespace quillarby::desktop
