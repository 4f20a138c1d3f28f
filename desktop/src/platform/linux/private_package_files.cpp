/*
 * Stores each update package in its own new folder and runs it from an already open descriptor.
 * The store's constructor prepares the base folder and clears old package folders; create() then
 * makes a folder and opens its file twice, for writing and for reading. A package must be written,
 * completed and then started, in that order, and its destructor removes the file and folder.
 */
#include "private_package_files.h"

#include "detached_start.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quillarby::desktop::linux_host {
namespace {

// Used both to name new folders and to recognize old ones; changing it would leave existing
// leftovers in place.
constexpr std::string_view kFolderPrefix = "package-";
constexpr const char* kFileName = "package";

// For example, 2 gives "No such file or directory (os error 2)".
std::string errno_text(int error_number) {
    return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) +
           ")";
}

class PrivatePackageFile final : public updater::PackageFile {
public:
    // Takes ownership of all three descriptors; the destructor closes them.
    PrivatePackageFile(std::filesystem::path folder, int folder_descriptor, int writer, int reader)
        : folder_(std::move(folder)), folder_descriptor_(folder_descriptor), writer_(writer),
          reader_(reader) {}

    // The file is unlinked before rmdir, which removes only empty folders. The unlink goes through
    // the folder's descriptor, so that must be closed after it.
    ~PrivatePackageFile() override {
        close_writer();
        if (reader_ >= 0) {
            ::close(reader_);
        }
        ::unlinkat(folder_descriptor_, kFileName, 0);
        ::close(folder_descriptor_);
        ::rmdir(folder_.c_str());
    }

    PrivatePackageFile(const PrivatePackageFile&) = delete;
    PrivatePackageFile& operator=(const PrivatePackageFile&) = delete;

    Result<> write(std::string_view bytes) override {
        if (writer_ < 0) {
            return failure("The update package is already complete.");
        }
        // write() may take only part of the data: of 10000 bytes with 4096 written, the loop goes
        // on with the other 5904. An interrupted call is repeated.
        while (!bytes.empty()) {
            const ssize_t written = ::write(writer_, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return failure(errno_text(errno));
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return {};
    }

    Result<> complete() override {
        if (writer_ < 0) {
            return failure("The update package is already complete.");
        }
        // If the sync fails, the writer stays open and start() keeps refusing.
        if (::fsync(writer_) != 0) {
            return failure(errno_text(errno));
        }
        // A file still open for writing cannot be started.
        if (!close_writer()) {
            return failure(errno_text(errno));
        }
        return {};
    }

    Result<> start() override {
        // An open writer is what marks a package as incomplete.
        if (writer_ >= 0) {
            return failure("The update package is not complete.");
        }
        return start_detached(reader_, "quillarby-update");
    }

private:
    bool close_writer() {
        if (writer_ < 0) {
            return true;
        }
        const int closed = ::close(writer_);
        // Cleared even when close() fails, because Linux has released the number by then and a
        // second close could hit another file.
        writer_ = -1;
        return closed == 0;
    }

    std::filesystem::path folder_;
    int folder_descriptor_;
    int writer_;
    int reader_;
};

} // namespace

PrivatePackageFiles::PrivatePackageFiles(std::filesystem::path folder)
    : folder_(std::move(folder)) {
    // Errors are dropped here; a folder that couldn't be made shows up as a failure of mkdtemp in
    // create().
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    ::chmod(folder_.c_str(), 0700);
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ignored)) {
        // Entries without the prefix are left alone.
        if (entry.path().filename().string().starts_with(kFolderPrefix)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

Result<std::unique_ptr<updater::PackageFile>> PrivatePackageFiles::create() {
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string.
    std::string pattern = (folder_ / (std::string(kFolderPrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) { // mode 0700
        return failure(errno_text(errno));
    }
    const std::filesystem::path folder = pattern;
    const int folder_descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_descriptor < 0) {
        // Saved first, since the cleanup call can overwrite errno.
        const int error_number = errno;
        ::rmdir(folder.c_str());
        return failure(errno_text(error_number));
    }
    // O_EXCL insists on a new file. Mode 0700 includes the execute bit, which the package needs to
    // be started.
    const int writer = ::openat(folder_descriptor, kFileName,
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    // Skipped when the writer failed, so errno still holds the first error.
    const int reader =
        writer < 0 ? -1 : ::openat(folder_descriptor, kFileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (writer < 0 || reader < 0) {
        const int error_number = errno;
        if (writer >= 0) {
            ::close(writer);
        }
        ::unlinkat(folder_descriptor, kFileName, 0);
        ::close(folder_descriptor);
        ::rmdir(folder.c_str());
        return failure(errno_text(error_number));
    }
    return std::unique_ptr<updater::PackageFile>(
        std::make_unique<PrivatePackageFile>(folder, folder_descriptor, writer, reader));
}

} // namespace quillarby::desktop::linux_host
