#pragma once
// The file access that copying files into a folder needs: the destination's kind, sources opened
// for reading, and targets that are only ever created new. The platform supplies it (POSIX:
// posix_copy_file_system.h); tests wrap it to make writes fail. Error texts carry the system's
// message, " (os error ", the code and ")".

#include "result.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace quillarby::desktop {

/// What an opened source is, its links followed.
enum class SourceKind { file, directory, symbolic_link, other };

/// A source file open for reading. Closed when destroyed.
class CopySource {
public:
    virtual ~CopySource() = default;
    /// The kind of the opened file.
    virtual Result<SourceKind> kind() = 0;
    /// Reads up to `buffer.size()` bytes; 0 at the end. A read the system interrupted is retried.
    virtual Result<std::size_t> read(std::span<std::byte> buffer) = 0;
};

/// A target file created new for writing. Closed when destroyed.
class CopyTarget {
public:
    virtual ~CopyTarget() = default;
    /// Writes some of `bytes` and answers how many were taken (possibly fewer, 0 when none). A
    /// write the system interrupted is retried.
    virtual Result<std::size_t> write(std::span<const std::byte> bytes) = 0;
};

/// Why a target could not be created.
struct CreateFailure {
    /// Something of that name exists already (the caller tries another name).
    bool exists = false;
    std::string text;
};

class CopyFileSystem {
public:
    virtual ~CopyFileSystem() = default;
    /// Whether `path` is a folder, its links followed; the error text when it cannot be read.
    virtual Result<bool> is_directory(const std::filesystem::path& path) = 0;
    /// Opens the file for reading, letting others read, write and delete it meanwhile.
    virtual Result<std::unique_ptr<CopySource>> open_source(const std::filesystem::path& path) = 0;
    /// Creates the file for writing; fails when anything of that name exists (nothing is ever
    /// overwritten or truncated).
    virtual tl::expected<std::unique_ptr<CopyTarget>, CreateFailure>
    create_new(const std::filesystem::path& path) = 0;
};

} // namespace quillarby::desktop
