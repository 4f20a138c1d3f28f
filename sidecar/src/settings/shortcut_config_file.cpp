/*
 * Replaces one key of a JSON file by reading the old object, writing the changed copy to a .tmp
 * file beside it and renaming that over the original. A failed write, flush or rename removes the
 * copy and throws, leaving the old file as it was.
 */
#include "settings/shortcut_config_file.h"

#include "http/json_body.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace quillarby::sidecar {

namespace {

nlohmann::json read_object(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return nlohmann::json::object();
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = read_json(text);
    if (auto* value = std::get_if<nlohmann::json>(&parsed); value != nullptr && value->is_object())
        return std::move(*value);
    return nlohmann::json::object();
}

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

void write_shortcut_config(const std::filesystem::path& file, const nlohmann::json& shortcuts) {
    nlohmann::json config = read_object(file);
    config["shortcuts"] = shortcuts;
    const std::string text = config.dump(2) + "\n";

    std::filesystem::create_directories(file.parent_path());
    const auto staged = std::filesystem::path(file.string() + ".tmp");
    const int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("cannot write " + staged.string());
    std::size_t written = 0;
    while (written < text.size()) {
        // write may take fewer bytes than offered: if 600 of 1000 go out, the next round offers
        // the 400 from offset 600.
        const auto n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // close and unlink can overwrite errno, which fail reads for the exception.
            const int error = errno;
            ::close(fd);
            ::unlink(staged.c_str());
            errno = error;
            fail("cannot write " + staged.string());
        }
        written += static_cast<std::size_t>(n);
    }
    // Flushed to disk before the rename, so that a power cut cannot leave the final name on
    // unwritten content.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(staged.c_str());
        fail("cannot write " + staged.string());
    }
    if (::rename(staged.c_str(), file.c_str()) != 0) {
        ::unlink(staged.c_str());
        fail("cannot replace " + file.string());
    }
}

} // namespace quillarby::sidecar
