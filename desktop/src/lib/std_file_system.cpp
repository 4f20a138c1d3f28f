#include "std_file_system.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>

namespace quillarby::desktop {
namespace fs = std::filesystem;
namespace {

std::error_code last_errno_or_io_error() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

std::string random_suffix() {
    std::random_device device;
    std::uniform_int_distribution<std::uint64_t> digits;
    std::ostringstream text;
    text << std::hex << digits(device);
    return text.str();
}

// A symbolic link is written through: the new content replaces the file it names.
fs::path resolve_link(const fs::path& path) {
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        auto resolved = fs::canonical(path, error);
        if (!error) {
            return resolved;
        }
    }
    return path;
}

Result<> write_new_file(const fs::path& path, std::string_view bytes) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return failure(os_error_text(last_errno_or_io_error()));
    }
    errno = 0;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
        return failure(os_error_text(last_errno_or_io_error()));
    }
    errno = 0;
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
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return std::nullopt;
    }
    return content;
}

Result<> StdFileSystem::write_file_whole(const fs::path& path, std::string_view bytes) {
    const fs::path target = resolve_link(path);
    fs::path temporary = target;
    temporary += ".tmp-" + random_suffix();

    if (auto written = write_new_file(temporary, bytes); !written) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return written;
    }
    std::error_code status_error;
    const auto existing = fs::status(target, status_error);
    if (!status_error && fs::is_regular_file(existing)) {
        std::error_code ignored;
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

Result<> StdFileSystem::create_directories(const fs::path& path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error) {
        return failure(os_error_text(error));
    }
    return {};
}

} // namespace quillarby::desktop
