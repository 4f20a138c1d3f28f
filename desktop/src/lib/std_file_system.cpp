/*
 * Reads files, creates folders and writes files in two ways. Read failures are answered with
 * nothing, the others with an error text. A whole-file write follows a link to its target, clears
 * leftovers of earlier writes, fills a new file beside the target, copies the permissions and
 * renames it over the target, so a failure before the rename leaves the old content intact. The
 * in-place write uses the same stream helper on the file itself, which is emptied first, so a
 * failure there can lose the old content.
 */
#include "std_file_system.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>

namespace quillarby::desktop {
namespace fs = std::filesystem;
namespace {

// A stream tells only that it failed, so the cause is read from errno. Callers set errno to 0
// before the step they check; if it is still 0 after a failure, EIO stands in.
std::error_code last_errno_or_io_error() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

constexpr std::string_view kTemporaryInfix = ".tmp-";

std::string random_suffix() {
    std::random_device device;
    std::uniform_int_distribution<std::uint64_t> digits;
    std::ostringstream text;
    // Hex without padding gives 1 to 16 digits for a 64-bit number (255 becomes "ff"), the lengths
    // that `is_temporary_of` accepts. Change both together.
    text << std::hex << digits(device);
    return text.str();
}

// A symbolic link is written through: the new content replaces the file it names.
fs::path resolve_link(const fs::path& path) {
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        // `canonical` needs the whole path to exist, so a link that names no file fails here and
        // the path is used as given.
        auto resolved = fs::canonical(path, error);
        if (!error) {
            return resolved;
        }
    }
    return path;
}

// True for "<name>.tmp-<hex digits>", the name of a temporary file of `write_file_whole` for
// the file `name`. Compared in the system's own form of names, which any name has.
bool is_temporary_of(const fs::path& candidate, const fs::path& name) {
    using Text = std::basic_string_view<fs::path::value_type>;
    const Text text = candidate.native();
    const Text prefix = name.native();
    const fs::path infix_path(kTemporaryInfix);
    const Text infix = infix_path.native();
    if (!text.starts_with(prefix) || !text.substr(prefix.size()).starts_with(infix)) {
        return false;
    }
    // For the name "a.json", the candidate "a.json.tmp-1f" leaves "1f" and matches, while
    // "a.json.tmp-" leaves nothing and "a.json.tmp-xy" has no hex digits, so neither is removed.
    const Text digits = text.substr(prefix.size() + infix.size());
    return !digits.empty() && digits.size() <= 16 &&
           std::ranges::all_of(digits, [](fs::path::value_type c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// Temporary files of an earlier write of `target` that never reached its rename (the program was
// stopped in between) would stay forever: remove them. Only plain files are touched.
void remove_stale_temporaries(const fs::path& target) {
    // A bare file name has an empty parent path, which cannot be listed, so the current folder is
    // named instead.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const fs::path name = target.filename();
    std::error_code error;
    // Clearing up is best effort: a folder that cannot be listed ends the loop, and the write goes
    // on.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored;
        if (is_temporary_of(entry->path().filename(), name) && entry->is_regular_file(ignored) &&
            !entry->is_symlink(ignored)) {
            fs::remove(entry->path(), ignored);
        }
    }
}

// Opens `path` itself for writing (creating or emptying it) and writes `bytes`.
Result<> write_in_place(const fs::path& path, std::string_view bytes) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return failure(os_error_text(last_errno_or_io_error()));
    }
    errno = 0;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Small writes may sit in the stream's buffer; flushing makes a full disk show up here, before
    // success is reported.
    out.flush();
    if (!out) {
        return failure(os_error_text(last_errno_or_io_error()));
    }
    errno = 0;
    // Closed by hand because the destructor would drop an error of the closing.
    out.close();
    if (!out) {
        return failure(os_error_text(last_errno_or_io_error()));
    }
    return {};
}

} // namespace

std::string os_error_text(const std::error_code& error) {
    return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

std::optional<std::string> StdFileSystem::read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // The outer braces matter: with parentheses this line would declare a function.
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return std::nullopt;
    }
    return content;
}

Result<> StdFileSystem::write_file_whole(const fs::path& path, std::string_view bytes) {
    const fs::path target = resolve_link(path);
    remove_stale_temporaries(target);
    fs::path temporary = target;
    // Appended to the full name, so the file lies in the target's own folder and the rename does
    // not have to cross file systems.
    temporary += std::string(kTemporaryInfix) + random_suffix();

    if (auto written = write_in_place(temporary, bytes); !written) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return written;
    }
    std::error_code status_error;
    const auto existing = fs::status(target, status_error);
    if (!status_error && fs::is_regular_file(existing)) {
        std::error_code ignored;
        // The rename brings the temporary file's permissions along, so those of the replaced file
        // are copied first. If that fails, the content is still written.
        fs::permissions(temporary, existing.permissions(), ignored);
    }
    std::error_code rename_error;
    fs::rename(temporary, target, rename_error);
    if (rename_error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return failure(os_error_text(rename_error));
    }
    return {};
}

Result<> StdFileSystem::write_file_in_place(const fs::path& path, std::string_view bytes) {
    return write_in_place(path, bytes);
}

Result<> StdFileSystem::create_directories(const fs::path& path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error) {
        return failure(os_error_text(error));
    }
    return {};
}

} // namespace quillarby::desktop
