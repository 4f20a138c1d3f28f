// Copying files into a folder: numbered names for later copies, nothing ever overwritten, bad
// destinations refused as a whole, failing sources listed while the rest are copied, a copy that
// fails part-way kept as far as it was written, concurrent copies into one folder, and the
// command's arguments and reply.

#include "command_dispatcher.h"
#include "copy_files_checks.h"
#include "fakes.h"
#include "file_copy/copy_files_command.h"
#include "file_copy/copy_target_names.h"
#include "posix_copy_file_system.h"
#include "task_runner.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

namespace quillarby::desktop {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempDir;

using namespace testing::copy_checks;

// The number goes in front of the last dot, and a dot at the very start of the name opens no
// extension: ".hidden" has none, while ".hidden.wav" splits at its second dot. In "..x" the second
// dot is the last one, so the stem is "." and the result is ". (2).x". Number 1 means the name
// unchanged.
TEST(CopyTargetNames, LaterCopiesAreNumberedBeforeTheLastExtension) {
    struct Case {
        const char* name;
        const char* second;
        const char* third;
    };
    const Case cases[] = {
        {"rain.wav", "rain (2).wav", "rain (3).wav"},
        {"take.final.wav", "take.final (2).wav", "take.final (3).wav"},
        {"notes", "notes (2)", "notes (3)"},
        {".hidden", ".hidden (2)", ".hidden (3)"},
        {".hidden.wav", ".hidden (2).wav", ".hidden (3).wav"},
        {"trail.", "trail (2).", "trail (3)."},
        {"..x", ". (2).x", ". (3).x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numbered_file_name(c.name, 1), c.name);
        EXPECT_EQ(numbered_file_name(c.name, 2), c.second) << c.name;
        EXPECT_EQ(numbered_file_name(c.name, 3), c.third) << c.name;
    }
    // This is the largest unsigned 64-bit value. It has to come out digit for digit, so the number
    // may not pass through a signed or narrower type on its way into the name.
    EXPECT_EQ(numbered_file_name("a.wav", 18446744073709551615ULL), "a (18446744073709551615).wav");
}

/// Wraps the real file system: the targets it creates can take fewer bytes per write, fail
/// after a number of bytes or take none; sources can be reported as files whatever they are.
class ScriptedFileSystem final : public CopyFileSystem {
public:
    // With the defaults both limits are SIZE_MAX, so a scripted target passes each write on in
    // full. Members are filled by position in the tests: per_write, fail_after, error.
    struct TargetScript {
        /// Bytes taken per write at most.
        std::size_t per_write = SIZE_MAX;
        /// After this many bytes, writes fail with `error` (or take nothing when `error` is
        /// empty).
        std::size_t fail_after = SIZE_MAX;
        std::string error;
    };
    /// Applied to the first target created; later targets behave normally.
    std::optional<TargetScript> first_target;
    // Lets a directory get past the check of the source's kind, so that a test can reach the
    // checks that come after it.
    bool every_source_is_a_file = false;
    // Thrown as an exception, unlike the returned failures of the real file system, to show what
    // happens when the copying code itself breaks off. It stays set, so later opens throw as well.
    std::optional<std::string> throw_on_open;
    /// Runs after each target is created (another program may then take names).
    std::function<void(const fs::path&)> after_create;
    /// How many targets were asked for, created or not.
    std::size_t create_calls = 0;

    // Not scripted: the destination check sees the folder as it is on disk.
    Result<bool> is_directory(const fs::path& path) override { return real.is_directory(path); }

    Result<std::unique_ptr<CopySource>> open_source(const fs::path& path) override {
        if (throw_on_open) {
            throw std::runtime_error(*throw_on_open);
        }
        auto source = real.open_source(path);
        // A failed open is handed back as it came, so the messages tests compare are the ones the
        // real file system produced.
        if (!source || !every_source_is_a_file) {
            return source;
        }
        return std::unique_ptr<CopySource>(std::make_unique<FileSource>(std::move(*source)));
    }

    tl::expected<std::unique_ptr<CopyTarget>, CreateFailure>
    create_new(const fs::path& path) override {
        ++create_calls;
        auto target = real.create_new(path);
        // The hook runs between a successful creation and the return to the copier. A name the
        // hook takes therefore exists before the copier can ask for its next target. Refused
        // creations do not trigger it.
        if (target && after_create) {
            after_create(path);
        }
        // A refused name leaves the script in place, so it waits for the first creation that
        // succeeds, whatever number that one gets.
        if (!target || !first_target) {
            return target;
        }
        // The script is copied into the wrapper before the reset clears it. After the reset, later
        // targets are the real ones without a wrapper.
        auto scripted = std::make_unique<Target>(std::move(*target), *first_target);
        first_target.reset();
        return std::unique_ptr<CopyTarget>(std::move(scripted));
    }

private:
    // Changes the answer to kind() and nothing else. Reads still go to the real source.
    class FileSource final : public CopySource {
    public:
        explicit FileSource(std::unique_ptr<CopySource> inner) : inner_(std::move(inner)) {}
        Result<SourceKind> kind() override { return SourceKind::file; }
        Result<std::size_t> read(std::span<std::byte> buffer) override {
            return inner_->read(buffer);
        }

    private:
        std::unique_ptr<CopySource> inner_;
    };

    // Sits in front of a real target, so the bytes it accepts do land on disk and a test can read
    // back the partial file. written_ is the running total that fail_after is measured against.
    class Target final : public CopyTarget {
    public:
        Target(std::unique_ptr<CopyTarget> inner, TargetScript script)
            : inner_(std::move(inner)), script_(std::move(script)) {}
        // Takes the smallest of what is offered, the limit per write and what is left before the
        // failure point. With fail_after at 5000, an offer of 6000 bytes is cut to 5000; once
        // those are written, the next call fails or returns 0. The failure thus falls on an exact
        // byte, whatever size the caller writes in.
        Result<std::size_t> write(std::span<const std::byte> bytes) override {
            // This test has to come before the subtraction below: fail_after - written_ is
            // unsigned and would wrap round to a huge number if written_ were larger.
            if (written_ >= script_.fail_after) {
                if (script_.error.empty()) {
                    return 0;
                }
                return failure(script_.error);
            }
            const auto room =
                std::min({bytes.size(), script_.per_write, script_.fail_after - written_});
            auto taken = inner_->write(bytes.first(room));
            // Counts what the real target reports as taken, not what was offered. A failed write
            // leaves the total unchanged.
            if (taken) {
                written_ += *taken;
            }
            return taken;
        }

    private:
        std::unique_ptr<CopyTarget> inner_;
        TargetScript script_;
        std::size_t written_ = 0;
    };

    PosixCopyFileSystem real;
};

// Gives each test its own temporary folder with an empty source and destination folder, and copies
// through the real file system. Tests that need scripted behaviour build a ScriptedFileSystem and
// call copy_files_worker themselves.
class CopyFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(sources);
        fs::create_directories(destination);
    }

    fs::path source(const std::string& name, const std::string& content) {
        const auto path = sources / name;
        write_file(path, content);
        return path;
    }

    Result<CopyResult> copy(const std::vector<fs::path>& paths, const fs::path& into) {
        return copy_with(files)(paths, into);
    }

    // Has to stay above the two paths below: members are initialised in the order they are
    // declared, and both paths are built from dir.path().
    TempDir dir;
    fs::path sources = dir.path() / "sources";
    fs::path destination = dir.path() / "destination";
    PosixCopyFileSystem files;
};

// The shared check takes the copying function as an argument, so its expectations are not tied to
// one file system.
TEST_F(CopyFiles, LaterCopiesOfOneNameGetTheNextNumber) {
    check_later_copies_are_numbered(copy_with(files), sources, destination);
}

TEST_F(CopyFiles, ManyCopiesOfOneNameTryEachNumberOnceAndSkipNamesTakenMeanwhile) {
    const auto from = source("rain.wav", "new");
    write_file(destination / "rain (5).wav", "there before");
    ScriptedFileSystem scripted;
    // Another program takes "rain (12).wav" while the call is copying.
    scripted.after_create = [&](const fs::path& created) {
        // "rain (12).wav" appears once number 10 has been created, after the call began. A list of
        // the folder's names made at the start would miss it; the clash shows up when number 12 is
        // created.
        if (created.filename() == "rain (10).wav") {
            write_file(destination / "rain (12).wav", "taken meanwhile");
        }
    };
    const auto result =
        copy_files_worker(scripted, std::vector<std::string>(40, text(from)), text(destination));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->failures.empty());
    std::vector<std::string> expected;
    // Numbers 1 to 42 without 5 and 12 are forty names, one for each requested copy, in the order
    // the copies were made.
    for (int n = 1; n <= 42; ++n) {
        if (n != 5 && n != 12) {
            expected.push_back(text(destination / numbered_file_name("rain.wav", n)));
        }
    }
    EXPECT_EQ(result->copied, expected);
    // Each copy one creation, and one more for each name found taken: not 1 + 2 + … + 40.
    EXPECT_EQ(scripted.create_calls, 42u);
    EXPECT_EQ(read_text(destination / "rain (5).wav"), "there before");
    EXPECT_EQ(read_text(destination / "rain (12).wav"), "taken meanwhile");

    // The numbers are remembered within a call only: the next call finds the next free one.
    const auto again = copy({from}, destination);
    ASSERT_TRUE(again);
    // By now all of 1 to 42 exist, 5 and 12 as files that are not copies, so 43 is the first free
    // number.
    EXPECT_EQ(again->copied, std::vector<std::string>{text(destination / "rain (43).wav")});
}

// Three kinds of entry hold the first three names: a file, a link that leads nowhere and a folder.
// All of them count as taken, which makes number 4 the first one free.
TEST_F(CopyFiles, NothingInTheFolderIsOverwritten) {
    const auto from = source("rain.wav", "new");
    write_file(destination / "rain.wav", "old");
    // A dangling link is a name that exists too: nothing is written through it.
    fs::create_symlink(dir.path() / "elsewhere.wav", destination / "rain (2).wav");
    fs::create_directory(destination / "rain (3).wav");

    const auto result = copy({from}, destination);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->copied, std::vector<std::string>{text(destination / "rain (4).wav")});
    EXPECT_EQ(read_text(destination / "rain.wav"), "old");
    // Had the copy been opened through the dangling link, this file would now exist outside the
    // destination.
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere.wav"));
    EXPECT_EQ(read_text(destination / "rain (4).wav"), "new");
}

// The expected texts carry the system's error numbers: 2 for a path that does not exist, 20 for
// one that goes on below something that is not a directory, which is what "a-file/sub" stands for.
TEST_F(CopyFiles, BadDestinationsFailTheWholeCallAndCopyNothing) {
    check_bad_destinations_copy_nothing(
        copy_with(files), dir.path(), destination, source("rain.wav", "sound"),
        "No such file or directory (os error 2)", dir.path() / "a-file" / "sub",
        "Not a directory (os error 20)");
}

// Good sources stand before, between and after the bad ones, so a copy that stopped at the first
// failure would lose "linked.wav" and "last.wav". Both result lists keep the order of the request.
TEST_F(CopyFiles, FailingSourcesAreListedAndTheOthersCopied) {
    const auto first = source("first.wav", "one");
    const auto last = source("last.wav", "two");
    const auto folder = sources / "a folder";
    fs::create_directory(folder);
    const auto missing = sources / "missing.wav";
    const auto pipe = sources / "pipe.wav";
    // Opening a pipe for reading normally blocks until someone opens it for writing. No writer
    // ever comes here, so a blocking open would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto linked = sources / "linked.wav";
    // A link to a file is a valid source. The copy takes the link's own name and the content of
    // the file it points to.
    fs::create_symlink(first, linked);

    const auto result = copy({first, folder, missing, pipe, linked, last}, destination);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->copied, (std::vector<std::string>{text(destination / "first.wav"),
                                                        text(destination / "linked.wav"),
                                                        text(destination / "last.wav")}));
    const std::vector<CopyFailure> expected{
        {text(folder), "Source is not a file: " + text(folder)},
        {text(missing),
         "Unable to open source " + text(missing) + ": No such file or directory (os error 2)"},
        {text(pipe), "Source is not a file: " + text(pipe)},
    };
    EXPECT_EQ(result->failures, expected);
    EXPECT_EQ(read_text(destination / "linked.wav"), "one");
    // The full listing also proves that refused sources left no empty files behind under their
    // names.
    EXPECT_EQ(names_in(destination),
              (std::vector<std::string>{"first.wav", "last.wav", "linked.wav"}));
}

TEST_F(CopyFiles, ASourceWithoutAFileNameIsRefused) {
    ScriptedFileSystem scripted;
    // The path names a folder, which would otherwise be refused as "not a file" before its missing
    // name was noticed.
    scripted.every_source_is_a_file = true;
    // std::filesystem gives ".." as the filename() of such a path, not an empty one, so a test for
    // emptiness alone would let it through.
    const auto nameless = text(sources) + "/..";
    const auto result = copy_files_worker(scripted, {nameless}, text(destination));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->copied.empty());
    EXPECT_EQ(result->failures,
              (std::vector<CopyFailure>{{nameless, "Source has no file name: " + nameless}}));
}

TEST_F(CopyFiles, WritesThatTakePartOrFailKeepWhatWasWritten) {
    // Three whole chunks and a remainder: the copy needs several rounds, and the last one is not a
    // full chunk.
    const std::string content = pattern(3 * kCopyChunkSize + 1234);
    const auto big = source("big.wav", content);
    const auto small = source("small.wav", "small");
    const std::string partial_message = "Unable to copy " + text(big) + " to " +
                                        text(destination / "big.wav") +
                                        ": No space left on device (os error 28). A partial copy "
                                        "may remain at the destination.";
    struct Case {
        const char* what;
        ScriptedFileSystem::TargetScript script;
        /// The failure of `big.wav`, or empty when it is copied whole.
        std::string error;
        // How many leading bytes of `big.wav` must be at the destination afterwards.
        std::size_t kept;
    };
    // Short writes are no failure: at 1000 bytes a time the copier has to go on from the first
    // byte not taken, and the whole content arrives. An error keeps the 12000 bytes before it. A
    // write that takes nothing has no error text of its own, so it is reported as "failed to write
    // whole buffer" instead of being retried for ever.
    const Case cases[] = {
        {"short writes", {1000, SIZE_MAX, ""}, "", content.size()},
        {"fails halfway",
         {SIZE_MAX, 12000, "No space left on device (os error 28)"},
         partial_message,
         12000},
        {"takes nothing",
         {SIZE_MAX, 5000, ""},
         "Unable to copy " + text(big) + " to " + text(destination / "big.wav") +
             ": failed to write whole buffer. A partial copy may remain at the destination.",
         5000},
    };
    for (const auto& c : cases) {
        // Without an empty folder the second case would find `big.wav` taken and write to "big
        // (2).wav", and the checks below would read the file of the case before.
        fs::remove_all(destination);
        fs::create_directory(destination);
        ScriptedFileSystem scripted;
        // The script is used up by one target, so `big.wav`, first in the list, meets it and
        // `small.wav` does not.
        scripted.first_target = c.script;
        const auto result =
            copy_files_worker(scripted, {text(big), text(small)}, text(destination));
        ASSERT_TRUE(result) << c.what;
        // The partial copy stays where it is; the next file is still copied.
        EXPECT_EQ(read_text(destination / "big.wav"), content.substr(0, c.kept)) << c.what;
        EXPECT_EQ(read_text(destination / "small.wav"), "small") << c.what;
        if (c.error.empty()) {
            EXPECT_TRUE(result->failures.empty()) << c.what;
            EXPECT_EQ(result->copied.size(), 2u) << c.what;
        } else {
            EXPECT_EQ(result->failures, (std::vector<CopyFailure>{{text(big), c.error}})) << c.what;
            EXPECT_EQ(result->copied, std::vector<std::string>{text(destination / "small.wav")})
                << c.what;
        }
    }
}

TEST_F(CopyFiles, TwoCallsAtOnceIntoOneFolderTakeDifferentNames) {
    // Five chunks make the copy long enough for calls running together to overlap while a target
    // is still being written.
    const auto from = source("take.wav", pattern(5 * kCopyChunkSize));
    check_calls_at_once_take_different_names(copy_with(files), from, destination, 25, 1);
}

// Runs the same copying behind the dispatcher, from JSON arguments to the reply, with a scripted
// file system that behaves like the real one until a test sets something on it.
class CopyFilesCommand : public CopyFiles {
protected:
    void SetUp() override {
        CopyFiles::SetUp();
        // The command has to refer to `scripted` itself and not to a copy: a test sets
        // throw_on_open after this registration and expects the next call to notice.
        dispatcher.register_command_body<CopyFilesArguments>("copy_files_to_directory",
                                                             copy_files_command(scripted));
    }

    /// The answers of one call, after its task has run.
    std::vector<CommandOutcome> call(nlohmann::json args) {
        // Returning a list and not a single outcome lets a test see a missing or doubled answer
        // too.
        std::vector<CommandOutcome> answers;
        dispatcher.dispatch(CommandCaller{"main", true}, "copy_files_to_directory", std::move(args),
                            [&answers](CommandOutcome outcome) { answers.push_back(outcome); });
        // A task: nothing is answered before it runs.
        EXPECT_TRUE(answers.empty());
        // The callback refers to the local `answers`, so the waiting task has to run before this
        // method returns.
        platform.tasks.run_all();
        return answers;
    }

    AppContext context = build_app_context(nullptr);
    testing::FakePlatform platform;
    HostSeams seams;
    GlobalShortcutState shortcut;
    // Built from the members above it, which therefore have to be declared first.
    CommandDispatcher dispatcher{context, platform.services(), seams, shortcut};
    ScriptedFileSystem scripted;
};

// The refusals come through call() as well, so even bad arguments are answered when the task runs
// and not during dispatch.
TEST_F(CopyFilesCommand, BadArgumentsAreRefusedAndNothingIsCopied) {
    const auto from = source("rain.wav", "sound");
    struct Case {
        nlohmann::json args;
        const char* error;
    };
    // In nlohmann's braces, a list made up of pairs that begin with a string becomes an object,
    // and other lists become arrays. `{text(from), 3}` is therefore an array whose second entry is
    // not a string, and one such entry refuses the whole list.
    const Case cases[] = {
        {{{"destination", text(destination)}},
         R"(Command copy_files_to_directory: argument "paths" is missing)"},
        {{{"paths", {text(from)}}},
         R"(Command copy_files_to_directory: argument "destination" is missing)"},
        {{{"paths", text(from)}, {"destination", text(destination)}},
         R"(Command copy_files_to_directory: argument "paths" must be a list of strings)"},
        {{{"paths", {text(from), 3}}, {"destination", text(destination)}},
         R"(Command copy_files_to_directory: argument "paths" must be a list of strings)"},
        {{{"paths", {text(from)}}, {"destination", nullptr}},
         R"(Command copy_files_to_directory: argument "destination" must be a string)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call(c.args), std::vector<CommandOutcome>{failure(c.error)}) << c.args.dump();
    }
    EXPECT_TRUE(names_in(destination).empty());
}

TEST_F(CopyFilesCommand, AnswersTheCopiesAndFailuresAsCompactJson) {
    // The quotes in the name have to be escaped in the reply, and must reach the file name on disk
    // as they are.
    const auto from = source("say \"hi\".wav", "sound");
    const auto missing = sources / "gone.wav";
    const auto answers =
        call({{"paths", {text(from), text(missing)}}, {"destination", text(destination)}});
    // The reply is compared as text, so key order matters. Plain nlohmann::json sorts its keys and
    // would put "error" before "path"; ordered_json keeps them as inserted.
    nlohmann::ordered_json expected;
    expected["copied"] = {text(destination / "say \"hi\".wav")};
    expected["failures"] = nlohmann::ordered_json::array(
        {{{"path", text(missing)},
          {"error", "Unable to open source " + text(missing) +
                        ": No such file or directory (os error 2)"}}});
    EXPECT_EQ(answers, std::vector<CommandOutcome>{expected.dump()});
    EXPECT_EQ(read_text(destination / "say \"hi\".wav"), "sound");
}

TEST_F(CopyFilesCommand, AWholeCallFailureAnswersItsTextAndACrashedCopyIsNamed) {
    const auto from = source("rain.wav", "sound");
    EXPECT_EQ(
        call({{"paths", {text(from)}}, {"destination", text(from)}}),
        std::vector<CommandOutcome>{failure("Destination is not a directory: " + text(from))});
    // From here on the copying throws inside the task. The exception has to come back as this
    // call's answer, with a prefix that names the copy, and must not escape from run_all.
    scripted.throw_on_open = "the disk went away";
    EXPECT_EQ(call({{"paths", {text(from)}}, {"destination", text(destination)}}),
              std::vector<CommandOutcome>{failure("File copy task failed: the disk went away")});
}

TEST_F(CopyFiles, TwoCommandCallsOnTheTaskPoolIntoOneFolderTakeDifferentNames) {
    const auto from = source("take.wav", pattern(3 * kCopyChunkSize));
    // Declared before the pool, which joins its threads first when the test ends.
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<CommandOutcome> answers;
    AppContext context = build_app_context(nullptr);
    testing::FakePlatform platform;
    // Two threads, so both calls can be copying at the same time.
    BoundedTaskRunner pool(2);
    HostServices services = platform.services();
    // The platform's services with the pool in place of the fake task queue, which would run the
    // tasks one after the other. The entries are matched by position, so their order must follow
    // that of HostServices.
    HostServices pooled{
        services.windows, services.files, services.environment, services.events,  pool,
        services.log,     services.loop,  services.displays,    services.dialogs, services.opener};
    HostSeams seams;
    GlobalShortcutState shortcut;
    CommandDispatcher dispatcher{context, pooled, seams, shortcut};
    // Uses the plain file system: ScriptedFileSystem changes its counter and its script without a
    // lock and is not made for two threads.
    dispatcher.register_command_body<CopyFilesArguments>("copy_files_to_directory",
                                                         copy_files_command(files));
    const nlohmann::json args{{"paths", {text(from)}}, {"destination", text(destination)}};
    for (int call = 0; call < 2; ++call) {
        dispatcher.dispatch(CommandCaller{"main", true}, "copy_files_to_directory", args,
                            [&](CommandOutcome outcome) {
                                // Nothing runs the event loop in this test, so the answers arrive
                                // on the pool's threads, possibly together.
                                const std::lock_guard lock(mutex);
                                answers.push_back(std::move(outcome));
                                answered.notify_all();
                            });
    }
    std::unique_lock lock(mutex);
    // The condition is tested before sleeping, so answers that came in before the wait began are
    // not missed, and a wake-up after the first answer goes back to waiting.
    answered.wait(lock, [&] { return answers.size() == 2; });
    std::vector<std::string> copied;
    for (const auto& answer : answers) {
        ASSERT_TRUE(answer);
        const auto reply = nlohmann::json::parse(*answer);
        EXPECT_EQ(reply["failures"], nlohmann::json::array());
        copied.push_back(reply["copied"].at(0).get<std::string>());
    }
    // Which call gets the plain name depends on the threads' timing, so the names are sorted
    // first. "take (2).wav" comes before "take.wav" because a space sorts before a dot.
    std::ranges::sort(copied);
    EXPECT_EQ(copied, (std::vector<std::string>{text(destination / "take (2).wav"),
                                                text(destination / "take.wav")}));
}

} // namespace
} // namespace quillarby::desktop
