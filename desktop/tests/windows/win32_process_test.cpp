// The Windows process launcher of the sidecar supervisor, with child_probe.exe as the child.

#include "process_probe.h"
#include "program_sidecar.h"
#include "sidecar/sidecar_environment.h"
#include "utf16_text.h"
#include "win32_environment_block.h"
#include "win32_error_text.h"
#include "win32_handle.h"
#include "win32_process.h"
#include "windows_sidecar.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace quillarby::desktop::windows_host {
namespace {

using sidecar::EnvironmentAdditions;
using sidecar::ExitRecord;

// Each test spawns the probe through the launcher and gets two parts back: `child`, which controls
// the process, and `events`, which delivers its output and exit. They can be let go separately,
// and several tests depend on that. The variable QUILLARBY_PROBE_ACTION tells the probe what to
// do.
class Win32ProcessTest : public ::testing::Test {
protected:
    Win32ProcessLauncher launcher;
    TemporaryFolder folder{L"quillarby-process-test"};

    // An empty action leaves the variable out altogether; the probe then prints its environment
    // and some fixed lines and exits with 7.
    sidecar::SpawnedChild start_probe(std::string action) {
        EnvironmentAdditions additions;
        if (!action.empty()) {
            additions.emplace_back("QUILLARBY_PROBE_ACTION", action);
        }
        return start_probe_with(additions);
    }

    sidecar::SpawnedChild start_probe_with(const EnvironmentAdditions& additions) {
        auto file = launcher.open_executable(child_probe_path());
        // EXPECT and not ASSERT, here and below: ASSERT returns without a value, which does not
        // compile in a function that returns one.
        EXPECT_TRUE(file.has_value()) << file.error();
        auto spawned = launcher.spawn(*file.value(), additions);
        EXPECT_TRUE(spawned.has_value()) << spawned.error();
        return std::move(spawned.value());
    }
};

TEST_F(Win32ProcessTest, ChildGetsTheSidecarVariablesInOrderAfterTheInheritedOnes) {
    // An inherited variable stays; one that differs from a sidecar variable only by the case of
    // its name gives way to it, as Windows names are one variable in any case.
    const ScopedVariable kept(L"QUILLARBY_PROBE_INHERITED", L"kept");
    const ScopedVariable stale(L"quillarby_app_dir", L"stale");
    const ProgramSidecarHost host(windows_sidecar_parts().facts,
                                  [this] { return folder.path() / L"app \u00e9"; },
                                  "com.quillarby.desktop");
    const auto additions = sidecar::sidecar_environment(host);
    ASSERT_TRUE(additions.has_value()) << additions.error();
    ASSERT_EQ(additions->size(), 7U);

    // Taken after both variables above are set and before the spawn, so this is the parent's
    // environment as the child should inherit it, the stale entry included.
    std::vector<std::string> own_entries;
    for (const std::wstring& entry : current_environment_entries()) {
        own_entries.push_back(utf8_from_wide(entry));
    }
    sidecar::SpawnedChild spawned = start_probe_with(*additions);
    const ProbeRun run = read_to_end(*spawned.events);

    std::vector<std::string> entries;
    for (const std::string& line : run.output) {
        if (line.starts_with("ENV ")) {
            // Drops the four characters of the "ENV " prefix, so that "ENV A=b" is kept as "A=b",
            // the form of the parent's own entries.
            entries.push_back(trimmed(line.substr(4)));
        }
    }
    std::vector<std::string> expected;
    for (const auto& [name, value] : *additions) {
        expected.push_back(name + "=" + value);
    }
    // The fourth addition is the id of the process that builds the environment, here the test
    // program.
    EXPECT_EQ((*additions)[3].second, std::to_string(GetCurrentProcessId()));
    // Finds the additions only as one unbroken run. If one is missing, moved or separated from the
    // others, the result is empty.
    const auto seven = std::ranges::search(entries, expected);
    ASSERT_FALSE(seven.empty()) << "the seven variables, in order, one after the other";

    // Before them: what the child inherited, in the parent's order, without the stale name.
    const std::vector<std::string> before(entries.begin(), seven.begin());
    EXPECT_NE(std::ranges::find(before, "QUILLARBY_PROBE_INHERITED=kept"), before.end());
    // The search position only moves forward, which checks the order while letting parent entries
    // be skipped, as the stale one must be. With A, B, C in the parent, A, C from the child
    // passes, but C, A fails because A is not found from C onwards. After one miss the position
    // stays at the end, so the entries that follow are reported too.
    auto own = own_entries.begin();
    for (const std::string& entry : before) {
        for (const auto& [name, value] : *additions) {
            EXPECT_FALSE(same_name_ignoring_case(entry, name)) << entry;
        }
        own = std::find(own, own_entries.end(), entry);
        EXPECT_NE(own, own_entries.end()) << "not inherited, or out of order: " << entry;
    }
    // After them only variables that the system's loader sets again in every new process (Wine
    // does so with its own; Windows adds nothing): inherited names, none of the seven.
    for (auto after = seven.end(); after != entries.end(); ++after) {
        // The search for "=" starts at the second character because Windows keeps variables whose
        // names begin with one: for "=C:=C:\x" the name is "=C:", where a search from the start
        // would give an empty name.
        const bool inherited_name = std::ranges::any_of(own_entries, [&](const std::string& o) {
            return same_name_ignoring_case(o, after->substr(0, after->find('=', 1)));
        });
        EXPECT_TRUE(inherited_name) << *after;
        for (const auto& [name, value] : *additions) {
            EXPECT_FALSE(same_name_ignoring_case(*after, name)) << *after;
        }
    }
    EXPECT_EQ(run.exit, (ExitRecord{7, std::nullopt}));
}

TEST_F(Win32ProcessTest, OutputLinesArriveInOrderAndTheExitCodeLast) {
    sidecar::SpawnedChild spawned = start_probe("");
    const ProbeRun run = read_to_end(*spawned.events);

    // The two streams are collected apart, and each line keeps the line end the probe wrote, LF or
    // CR LF.
    EXPECT_EQ(run.errors,
              (std::vector<std::string>{"first error line\n", "second error line\r\n"}));
    ASSERT_FALSE(run.output.empty());
    EXPECT_TRUE(run.output.front().starts_with("ENV ")) << run.output.front();
    // The last line has no line end; it still arrives whole, before the exit.
    EXPECT_EQ(run.output.back(), "no line end");
    EXPECT_TRUE(run.failures.empty());
    EXPECT_EQ(run.exit, (ExitRecord{7, std::nullopt}));
    EXPECT_TRUE(run.ended_after_exit);
    // After the end, the end again.
    EXPECT_TRUE(std::holds_alternative<sidecar::EndOfEvents>(spawned.events->next()));
}

TEST_F(Win32ProcessTest, TreeKillEndsTheChildAndTheProcessesItStarted) {
    sidecar::SpawnedChild spawned = start_probe("tree");
    // Reads events until the probe has told of its processes, and yields handles to both. These
    // handles let the test ask about the processes after they have ended, when their ids could no
    // longer be relied on.
    const StartedTree tree = read_tree(*spawned.events);
    ASSERT_TRUE(tree.child && tree.grandchild);
    EXPECT_EQ(tree.child_id, spawned.child->id());
    EXPECT_FALSE(has_ended(tree.child.get()));
    EXPECT_FALSE(has_ended(tree.grandchild.get()));

    EXPECT_TRUE(spawned.child->kill_tree());

    // The kill returns once both have ended.
    EXPECT_TRUE(has_ended(tree.child.get()));
    EXPECT_TRUE(has_ended(tree.grandchild.get()));
    const ProbeRun rest = read_to_end(*spawned.events);
    // In these tests the probe ends by itself with 0, 3 or 7, so a 1 shows that the kill ended it.
    EXPECT_EQ(rest.exit, (ExitRecord{1, std::nullopt}));
}

TEST_F(Win32ProcessTest, KillEndsTheChildItself) {
    // With this action the probe waits for its standard input to end, so it is still running when
    // killed. The empty output below shows that it never got as far as its "stdin ended" line.
    sidecar::SpawnedChild spawned = start_probe("stdin");
    // Opened before the kill, since an id may no longer lead to the process once it has ended.
    // SYNCHRONIZE is the right needed to wait on the handle.
    const UniqueHandle child(OpenProcess(SYNCHRONIZE, FALSE, spawned.child->id()));
    ASSERT_TRUE(child);

    spawned.child->kill();

    const ProbeRun run = read_to_end(*spawned.events);
    EXPECT_TRUE(run.output.empty());
    EXPECT_EQ(run.exit, (ExitRecord{1, std::nullopt}));
    // Asked only after the exit has been read from the events: unlike the tree kill, this test
    // does not expect kill() itself to wait for the end.
    EXPECT_TRUE(has_ended(child.get()));
}

TEST_F(Win32ProcessTest, ReleasingTheChildClosesItsInputButLetsItRun) {
    sidecar::SpawnedChild spawned = start_probe("stdin");

    // Only the child object goes; `events` stays and still delivers. The line "stdin ended" shows
    // that the input was closed, and exit code 0 instead of 1 that the process was not killed.
    spawned.child.reset();

    const ProbeRun run = read_to_end(*spawned.events);
    EXPECT_EQ(run.output, (std::vector<std::string>{"stdin ended\n"}));
    EXPECT_EQ(run.exit, (ExitRecord{0, std::nullopt}));
}

TEST_F(Win32ProcessTest, ExitArrivesWhileAGrandchildHoldsTheOutputAndTheJobEndsItLater) {
    // The probe exits with 3 while a process it started lives on with the output pipe open. The
    // pipe therefore does not end, and a launcher that waited for its end before reporting the
    // exit would hang in read_to_end.
    sidecar::SpawnedChild spawned = start_probe("orphan");
    const StartedTree tree = read_tree(*spawned.events);
    ASSERT_TRUE(tree.grandchild);

    const ProbeRun rest = read_to_end(*spawned.events);
    EXPECT_EQ(rest.exit, (ExitRecord{3, std::nullopt}));
    EXPECT_FALSE(has_ended(tree.grandchild.get()));

    // With the child's handle and its events gone, the job's last handle closes, and with it
    // ends whatever the child left running.
    spawned.child.reset();
    // Both parts must be let go before the wait, since the grandchild is expected to live on while
    // either of them remains.
    spawned.events.reset();
    // The system ends the job's processes in its own time after the last handle closes, so this
    // waits, up to a limit, where has_ended would ask too early.
    EXPECT_EQ(WaitForSingleObject(tree.grandchild.get(), safety_wait_ms), WAIT_OBJECT_0);
}

TEST_F(Win32ProcessTest, OpenedFileCanBeReadButNotWrittenRenamedOrDeleted) {
    const std::filesystem::path file = folder.path() / L"held.bin";
    write_file(file, "the bytes that were checked");
    auto opened = launcher.open_executable(file);
    ASSERT_TRUE(opened.has_value()) << opened.error();

    std::string read_back;
    std::array<std::byte, 5> buffer{}; // smaller than the file: several reads
    // A count of 0 marks the end of the file. If each read fills the buffer, the 27 bytes come as
    // five reads of 5 and one of 2, and a seventh returns 0.
    for (;;) {
        const auto count = opened.value()->read(buffer);
        ASSERT_TRUE(count.has_value()) << count.error();
        if (count.value() == 0) {
            break;
        }
        read_back.append(reinterpret_cast<const char*>(buffer.data()), count.value());
    }
    EXPECT_EQ(read_back, "the bytes that were checked");

    const std::wstring renamed = (folder.path() / L"renamed.bin").native();
    // Windows refuses each with a sharing violation, but refuses to replace the file by another
    // with "access denied".
    const struct {
        const char* attempt;
        DWORD error;
        std::function<bool()> succeeded;
    } attempts[] = {
        {"open for writing", ERROR_SHARING_VIOLATION,
         [&] {
             // This attempt shares reading, writing and deleting, so a refusal can only come from
             // what the launcher's own handle does not share.
             const UniqueHandle writer(
                 CreateFileW(file.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
             return static_cast<bool>(writer);
         }},
        {"delete", ERROR_SHARING_VIOLATION, [&] { return DeleteFileW(file.c_str()) != 0; }},
        {"rename", ERROR_SHARING_VIOLATION,
         [&] { return MoveFileExW(file.c_str(), renamed.c_str(), 0) != 0; }},
        {"replace", ERROR_ACCESS_DENIED,
         [&] {
             // The replacement is written before the move, so that the last error left behind is
             // that of MoveFileExW.
             write_file(folder.path() / L"other.bin", "other bytes");
             return MoveFileExW((folder.path() / L"other.bin").c_str(), file.c_str(),
                                MOVEFILE_REPLACE_EXISTING) != 0;
         }},
    };
    for (const auto& attempt : attempts) {
        EXPECT_FALSE(attempt.succeeded()) << attempt.attempt;
        // This is the thread's last error, so no other system call may come between the attempt
        // and this line, or its error could take the place of the one expected.
        EXPECT_EQ(GetLastError(), attempt.error) << attempt.attempt;
    }

    // Letting the file go closes its handle. The delete that then succeeds shows that this handle
    // caused the refusals and that the file still had its name.
    opened.value().reset();
    EXPECT_NE(DeleteFileW(file.c_str()), 0) << "deleting once the file is let go";
}

TEST_F(Win32ProcessTest, FailuresAnswerTheSystemErrorText) {
    const std::filesystem::path not_a_program = folder.path() / L"not-a-program.exe";
    // Opening does not look at the content, so this file opens, and only the spawn finds that it
    // is no program. A missing file fails earlier, at the opening.
    write_file(not_a_program, "plain text, not a program\n");

    const auto missing = launcher.open_executable(folder.path() / L"missing.exe");
    ASSERT_FALSE(missing.has_value());
    // Compares the whole text, so the launcher must pass on the system's message with nothing of
    // its own added.
    EXPECT_EQ(missing.error(), win32_error_text(ERROR_FILE_NOT_FOUND));

    auto opened = launcher.open_executable(not_a_program);
    ASSERT_TRUE(opened.has_value()) << opened.error();
    const auto spawned = launcher.spawn(*opened.value(), {});
    ASSERT_FALSE(spawned.has_value());
    EXPECT_EQ(spawned.error(), win32_error_text(ERROR_BAD_EXE_FORMAT));
}

} // namespace
} // namespace quillarby::desktop::windows_host
