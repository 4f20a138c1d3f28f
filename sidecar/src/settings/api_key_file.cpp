#include "settings/api_key_file.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quillarby::sidecar {

namespace {

std::string file_name_for(std::string_view name) {
    std::string safe;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        safe.push_back(plain ? c : '_');
    }
    if (safe.empty() || safe.front() == '.')
        safe.insert(safe.begin(), 'k');
    return safe + ".api-key";
}

/// Closes a POSIX file descriptor on every path.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

} // namespace

ApiKeyFile::ApiKeyFile(std::filesystem::path folder, std::string_view name)
    : folder_(std::move(folder)), file_(folder_ / file_name_for(name)) {}

std::optional<std::string> ApiKeyFile::read() const {
    std::ifstream in(file_, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (key.empty())
        return std::nullopt;
    return key;
}

void ApiKeyFile::write(std::string_view key) const {
    std::filesystem::create_directories(folder_);
    ::chmod(folder_.c_str(), 0700);
    const auto temporary = file_.string() + ".tmp";
    Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        throw std::system_error(errno, std::generic_category(), "cannot store the API key");
    std::size_t written = 0;
    while (written < key.size()) {
        const auto n = ::write(fd.get(), key.data() + written, key.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "cannot store the API key");
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0 ||
        ::rename(temporary.c_str(), file_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), "cannot store the API key");
    }
}

bool ApiKeyFile::remove() const {
    std::error_code error;
    std::filesystem::remove(file_, error);
    return !error && !std::filesystem::exists(file_, error);
}

} // namespace quillarby::sidecar
