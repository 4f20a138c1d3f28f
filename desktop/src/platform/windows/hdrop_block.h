#pragma once
// The "CF_HDROP" clipboard form of a list of files, as drag and drop hands it over: a movable
// global memory block holding a DROPFILES header followed by the UTF-16 paths, each ended by a
// NUL, the list ended by one more NUL.

#include "result.h"

#include <string>
#include <vector>
#include <windows.h>

namespace quillarby::desktop::windows_host {

/// A global memory block (GlobalFree); null means none.
class GlobalMemory {
public:
    GlobalMemory() = default;
    explicit GlobalMemory(HGLOBAL memory) noexcept : memory_(memory) {}
    GlobalMemory(GlobalMemory&& other) noexcept : memory_(other.release()) {}
    GlobalMemory& operator=(GlobalMemory&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    GlobalMemory(const GlobalMemory&) = delete;
    GlobalMemory& operator=(const GlobalMemory&) = delete;
    ~GlobalMemory() { reset(); }

    HGLOBAL get() const noexcept { return memory_; }
    explicit operator bool() const noexcept { return memory_ != nullptr; }
    /// Gives up ownership (the receiver of a data transfer frees it).
    HGLOBAL release() noexcept {
        HGLOBAL memory = memory_;
        memory_ = nullptr;
        return memory;
    }
    void reset(HGLOBAL memory = nullptr) noexcept {
        if (memory_ != nullptr) {
            GlobalFree(memory_);
        }
        memory_ = memory;
    }

private:
    HGLOBAL memory_ = nullptr;
};

/// The block for `paths` (UTF-8). Refused: no paths, an empty path, a path holding a NUL (it
/// would end the list early).
Result<GlobalMemory> make_hdrop_block(const std::vector<std::string>& paths);

/// A fresh copy of a global memory block, for a receiver that takes ownership.
Result<GlobalMemory> copy_global_memory(HGLOBAL source);

} // namespace quillarby::desktop::windows_host
