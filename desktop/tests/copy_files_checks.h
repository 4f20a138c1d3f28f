#pragma once
// Checks of the file copy command's worker that every platform's file access must pass (the
// POSIX tests and the Windows tests under wine run them over their own file access): numbered
// names for later copies of one name, and calls at once into one folder that never take the
// same name.

#include "file_copy/copy_files_worker.h"
#include "file_copy/copy_target_names.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillarby::desktop::testing {

namespace copy_checks {

namespace fs = std::filesystem;

/// One call of the worker over the platform's file access.
using CopyCall = std::function<Result<CopyResult>(const std::vector<fs::path>& paths,
                                                  const fs::path& destination)>;

/// The path as the worker writes it (UTF-8).
inline std::string text(const fs::path& path) {
    const auto utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

/// Calls of the worker over `files` (which must outlive them).
inline CopyCall copy_with(CopyFileSystem& files) {
    return [&files](const std::vector<fs::path>& paths, const fs::path& into) {
        std::vector<std::string> texts;
        for (const auto& path : paths) {
            texts.push_back(text(path));
        }
        return copy_files_worker(files, texts, text(into));
    };
}

inline void write_file(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

/// A repeatable content of `size` bytes that differs from chunk to chunk.
inline std::string pattern(std::size_t size) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        content[i] = static_cast<char>((i * 7 + i / kCopyChunkSize) % 251);
    }
    return content;
}

/// The names in the folder, sorted.
inline std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(text(entry.path().filename()));
    }
    std::ranges::sort(names);
    return names;
}

/// Each name copied twice in one call and once more in another gets its own name, then the
/// numbers 2 and 3 before its last extension; every copy holds the source's bytes.
inline void check_later_copies_are_numbered(const CopyCall& copy, const fs::path& sources,
                                            const fs::path& destination) {
    struct Case {
        const char* name;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"rain.wav", {"rain.wav", "rain (2).wav", "rain (3).wav"}},
        {"take.final.wav", {"take.final.wav", "take.final (2).wav", "take.final (3).wav"}},
        {"notes", {"notes", "notes (2)", "notes (3)"}},
        {".hidden", {".hidden", ".hidden (2)", ".hidden (3)"}},
        {"\xE9\x9B\xA8.wav", {"\xE9\x9B\xA8.wav", "\xE9\x9B\xA8 (2).wav", "\xE9\x9B\xA8 (3).wav"}},
    };
    for (const auto& c : cases) {
        const std::string content = std::string("content of ") + c.name + pattern(20000);
        const auto from = sources / fs::u8path(c.name);
        write_file(from, content);
        const auto first = copy({from, from}, destination);
        const auto second = copy({from}, destination);
        ASSERT_TRUE(first && second) << c.name;
        std::vector<std::string> copied = first->copied;
        copied.push_back(second->copied.at(0));
        std::vector<std::string> expected;
        for (const auto& name : c.expected) {
            expected.push_back(text(destination / fs::u8path(name)));
        }
        EXPECT_EQ(copied, expected);
        EXPECT_TRUE(first->failures.empty() && second->failures.empty());
        for (const auto& path : copied) {
            EXPECT_EQ(read_file(fs::u8path(path)), content) << path;
        }
    }
}

/// A destination that is missing, cannot be reached (`unreachable`, whose system text is
/// `unreachable_error`) or is a file fails the whole call, with or without sources, and nothing
/// is made anywhere under `root` (which holds only `destination`, the folder "sources" with
/// `from` in it, and nothing else); an empty call into a folder answers two empty lists.
inline void check_bad_destinations_copy_nothing(const CopyCall& copy, const fs::path& root,
                                                const fs::path& destination, const fs::path& from,
                                                const std::string& missing_error,
                                                const fs::path& unreachable,
                                                const std::string& unreachable_error) {
    const auto a_file = root / "a-file";
    write_file(a_file, "not a folder");
    const auto missing = root / "missing";
    struct Case {
        fs::path destination;
        std::vector<fs::path> paths;
        std::string error;
    };
    const Case cases[] = {
        {missing, {}, "Unable to access destination " + text(missing) + ": " + missing_error},
        {missing, {from}, "Unable to access destination " + text(missing) + ": " + missing_error},
        {unreachable,
         {from},
         "Unable to access destination " + text(unreachable) + ": " + unreachable_error},
        {a_file, {}, "Destination is not a directory: " + text(a_file)},
        {a_file, {from}, "Destination is not a directory: " + text(a_file)},
    };
    for (const auto& c : cases) {
        const auto result = copy(c.paths, c.destination);
        ASSERT_FALSE(result) << text(c.destination);
        EXPECT_EQ(result.error(), c.error);
    }
    EXPECT_EQ(names_in(root), (std::vector<std::string>{"a-file", "destination", "sources"}));
    EXPECT_TRUE(names_in(destination).empty());
    const auto empty = copy({}, destination);
    ASSERT_TRUE(empty);
    EXPECT_EQ(copy_result_json(*empty).dump(), R"({"copied":[],"failures":[]})");
}

/// Two calls started at once, each copying `from` `per_call` times into a fresh folder, end
/// with every copy under a name of its own and whole; `rounds` times.
inline void check_calls_at_once_take_different_names(const CopyCall& copy, const fs::path& from,
                                                     const fs::path& destination, int rounds,
                                                     std::size_t per_call) {
    const std::string content = read_file(from);
    for (int round = 0; round < rounds; ++round) {
        const auto into = destination / std::to_string(round);
        fs::create_directory(into);
        // A start gate of a mutex and a condition variable: mingw's std::latch waits on
        // libstdc++'s atomic wait, which can miss its wake-up there and hang the test.
        std::mutex gate;
        std::condition_variable opened;
        int arrived = 0;
        Result<CopyResult> results[2];
        std::thread calls[2];
        for (int i = 0; i < 2; ++i) {
            calls[i] = std::thread([&, i] {
                {
                    std::unique_lock lock(gate);
                    if (++arrived == 2) {
                        opened.notify_all();
                    } else {
                        opened.wait(lock, [&] { return arrived == 2; });
                    }
                }
                results[i] = copy(std::vector<fs::path>(per_call, from), into);
            });
        }
        for (auto& call : calls) {
            call.join();
        }
        std::vector<std::string> copied;
        for (const auto& result : results) {
            ASSERT_TRUE(result);
            EXPECT_TRUE(result->failures.empty());
            ASSERT_EQ(result->copied.size(), per_call);
            copied.insert(copied.end(), result->copied.begin(), result->copied.end());
        }
        std::vector<std::string> expected;
        for (std::size_t n = 1; n <= 2 * per_call; ++n) {
            expected.push_back(
                text(into / fs::u8path(numbered_file_name(text(from.filename()), n))));
        }
        std::ranges::sort(copied);
        std::ranges::sort(expected);
        EXPECT_EQ(copied, expected);
        for (const auto& path : copied) {
            EXPECT_EQ(read_file(fs::u8path(path)), content);
        }
    }
}

} // namespace copy_checks

} // namespace quillarby::desktop::testing
