#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::plugin_host {

// Opaque handles of the platform: a loaded module and a window. The Windows layer stores its
// HMODULE and HWND values in them.
using ModuleHandle = void*;
using WindowHandle = void*;

// The monotonic clock, in nanoseconds.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual std::int64_t now_ns() = 0;
};

// Writes a whole file: open for output in binary mode, truncating, with no sharing restriction;
// write; close. Answers false when the open, the write or the close failed.
class ResultFileSink {
public:
    virtual ~ResultFileSink() = default;
    virtual bool write_whole_file(const std::u16string& path, std::string_view bytes) = 0;
};

enum class PathKind { missing, file, directory };

// File-system queries on Windows paths. Both follow links and throw FileSystemError when the
// query fails for another reason than finding nothing.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual PathKind status(const std::u16string& path) = 0;
    // Entry names of a folder, without recursion and without "." and "..".
    virtual std::vector<std::u16string> list_directory(const std::u16string& path) = 0;
};

} // namespace quillarby::plugin_host
