/*
 * Keeps a key in one file and replaces it by way of a staged copy. The copy is written in full and
 * synced before a rename puts it in place, and the key file itself is never opened for writing, so
 * a reader finds either the old key or the new one. After an interruption, discard_staged_except
 * clears leftovers and tells whether a wanted version can still be committed.
 */
#include "settings/api_key_file.h"

#include "store/descriptor.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quillarby::sidecar {

namespace {

// Turns a name into a single path component: "/" becomes "_", and a leading dot or an empty name
// gets a "k" in front, so ".a/b" gives "k.a_b.api-key". Different names may share a file, as "a/b"
// and "a_b" do.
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

} // namespace

ApiKeyFile::ApiKeyFile(std::filesystem::path folder, std::string_view name)
    : folder_(std::move(folder)), file_(folder_ / file_name_for(name)) {}

std::optional<std::string> ApiKeyFile::read() const {
    std::ifstream in(file_, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty file counts as no key.
    if (key.empty())
        return std::nullopt;
    return key;
}

namespace {

constexpr std::string_view kStagedInfix = ".staged-";

[[noreturn]] void fail_to_store(int error) {
    throw std::system_error(error, std::generic_category(), "cannot store the API key");
}

} // namespace

std::filesystem::path ApiKeyFile::staged_path(std::uint64_t version) const {
    return file_.string() + std::string(kStagedInfix) + std::to_string(version);
}

void ApiKeyFile::stage(std::string_view key, std::uint64_t version) const {
    std::filesystem::create_directories(folder_);
    ::chmod(folder_.c_str(), 0700);
    const auto staged = staged_path(version);
    Descriptor fd(::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        fail_to_store(errno);
    std::size_t written = 0;
    while (written < key.size()) {
        // write may take fewer bytes than offered, so each round goes on from what was written.
        const auto n = ::write(fd.get(), key.data() + written, key.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, because unlink may overwrite errno.
            const int error = errno;
            ::unlink(staged.c_str());
            fail_to_store(error);
        }
        written += static_cast<std::size_t>(n);
    }
    // A write error may show up only in fsync or close, so both must succeed before the staged key
    // counts as written.
    if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) {
        const int error = errno;
        ::unlink(staged.c_str());
        fail_to_store(error);
    }
    sync_folder(folder_);
}

void ApiKeyFile::commit_staged(std::uint64_t version) const {
    // Both names lie in one folder, so the rename replaces the old key in one step. Committing a
    // version that is not staged throws.
    if (::rename(staged_path(version).c_str(), file_.c_str()) != 0)
        fail_to_store(errno);
    sync_folder(folder_);
}

bool ApiKeyFile::discard_staged_except(std::optional<std::uint64_t> keep) const {
    // Staged keys of every version, and the temporary file of earlier releases.
    const std::string staged_prefix = file_.filename().string() + std::string(kStagedInfix);
    const std::string old_temporary = file_.filename().string() + ".tmp";
    bool kept = false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        if (name == old_temporary) {
            std::filesystem::remove(entry.path(), error);
            continue;
        }
        if (!name.starts_with(staged_prefix))
            continue;
        // With keep = 7, a name ending in ".staged-7" stays and ".staged-6" goes; without keep,
        // every staged file is up for removal and the answer is false.
        if (keep && name == staged_path(*keep).filename().string()) {
            kept = true;
            continue;
        }
        std::filesystem::remove(entry.path(), error);
    }
    return kept;
}

bool ApiKeyFile::remove() const {
    std::error_code error;
    std::filesystem::remove(file_, error);
    // Removing a file that is not there is no error, so a key that was never stored answers true.
    return !error && !std::filesystem::exists(file_, error);
}

} // namespace quillarby::sidecar
