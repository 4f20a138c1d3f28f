#include "file_copy/copy_files_worker.h"

#include "command.h"
#include "file_copy/copy_target_names.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

namespace quillarby::desktop {
namespace fs = std::filesystem;
namespace {

std::string path_text(const fs::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The source's last component, or nothing when it names no file ("", "." or "..").
std::optional<std::string> file_name_of(const fs::path& source) {
    const auto name = path_text(source.filename());
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    return name;
}

struct CreatedTarget {
    std::unique_ptr<CopyTarget> file;
    fs::path path;
};

// The next number worth trying for each file name within one call: names below it were taken
// (by this call or found taken), so a call copying many files of one name tries each number
// once instead of starting again from the file's own name for every file.
using NextNumbers = std::unordered_map<std::string, std::uint64_t>;

// Creates the first free numbered name in the folder, from the name's remembered next number on.
// Every candidate is still created new: a name taken meanwhile is skipped, never overwritten.
Result<CreatedTarget> create_free_target(CopyFileSystem& files, NextNumbers& next_numbers,
                                         const fs::path& folder, const std::string& name,
                                         const std::string& source,
                                         const std::string& destination) {
    auto& next = next_numbers.try_emplace(name, 1).first->second;
    for (std::uint64_t n = next;; ++n) {
        fs::path candidate = folder / path_from_utf8(numbered_file_name(name, n));
        auto created = files.create_new(candidate);
        if (created) {
            next = n == std::numeric_limits<std::uint64_t>::max() ? n : n + 1;
            return CreatedTarget{std::move(*created), std::move(candidate)};
        }
        if (!created.error().exists) {
            next = n;
            return failure("Unable to create copy in " + destination + ": " + created.error().text);
        }
        if (n == std::numeric_limits<std::uint64_t>::max()) {
            next = n;
            return failure("No available file name for " + source);
        }
    }
}

// Streams the source into the target through one buffer.
Result<> copy_content(CopySource& from, CopyTarget& to) {
    std::array<std::byte, kCopyChunkSize> buffer;
    for (;;) {
        auto got = from.read(buffer);
        if (!got) {
            return failure(got.error());
        }
        if (*got == 0) {
            return {};
        }
        std::span<const std::byte> chunk(buffer.data(), *got);
        while (!chunk.empty()) {
            auto written = to.write(chunk);
            if (!written) {
                return failure(written.error());
            }
            if (*written == 0) {
                return failure("failed to write whole buffer");
            }
            chunk = chunk.subspan(std::min(*written, chunk.size()));
        }
    }
}

// One source: the full path of its copy, or the message of its failure.
Result<std::string> copy_one(CopyFileSystem& files, NextNumbers& next_numbers,
                             const std::string& source, const fs::path& folder,
                             const std::string& destination) {
    const fs::path source_path = path_from_utf8(source);
    auto opened = files.open_source(source_path);
    if (!opened) {
        return failure("Unable to open source " + source + ": " + opened.error());
    }
    const auto kind = (*opened)->kind();
    if (!kind) {
        return failure("Unable to inspect source " + source + ": " + kind.error());
    }
    if (*kind != SourceKind::file) {
        return failure("Source is not a file: " + source);
    }
    const auto name = file_name_of(source_path);
    if (!name) {
        return failure("Source has no file name: " + source);
    }
    auto target = create_free_target(files, next_numbers, folder, *name, source, destination);
    if (!target) {
        return failure(target.error());
    }
    const std::string target_text = path_text(target->path);
    if (auto copied = copy_content(**opened, *target->file); !copied) {
        // The partly written copy stays: the caller is told where it is.
        return failure("Unable to copy " + source + " to " + target_text + ": " + copied.error() +
                       ". A partial copy may remain at the destination.");
    }
    return target_text;
}

} // namespace

Result<CopyResult> copy_files_worker(CopyFileSystem& files, const std::vector<std::string>& paths,
                                     const std::string& destination) {
    const fs::path folder = path_from_utf8(destination);
    const auto is_directory = files.is_directory(folder);
    if (!is_directory) {
        return failure("Unable to access destination " + destination + ": " + is_directory.error());
    }
    if (!*is_directory) {
        return failure("Destination is not a directory: " + destination);
    }
    CopyResult result;
    NextNumbers next_numbers;
    for (const auto& source : paths) {
        auto copied = copy_one(files, next_numbers, source, folder, destination);
        if (copied) {
            result.copied.push_back(std::move(*copied));
        } else {
            result.failures.push_back({source, std::move(copied.error())});
        }
    }
    return result;
}

nlohmann::ordered_json copy_result_json(const CopyResult& result) {
    nlohmann::ordered_json failures = nlohmann::ordered_json::array();
    for (const auto& failed : result.failures) {
        nlohmann::ordered_json entry;
        entry["path"] = failed.path;
        entry["error"] = failed.error;
        failures.push_back(std::move(entry));
    }
    nlohmann::ordered_json reply;
    reply["copied"] = result.copied;
    reply["failures"] = std::move(failures);
    return reply;
}

} // namespace quillarby::desktop
