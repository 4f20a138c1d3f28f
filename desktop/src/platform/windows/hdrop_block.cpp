/*
 * Builds and copies the global memory blocks that carry a dragged file list. Paths are checked and
 * joined into one UTF-16 list before any memory is allocated, and `GlobalMemory` frees a block on
 * the error returns.
 */
#include "hdrop_block.h"

#include "utf16_text.h"
#include "win32_error_text.h"

#include <cstring>
#include <shlobj.h>

namespace quillarby::desktop::windows_host {

Result<GlobalMemory> make_hdrop_block(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return failure("No files to drag");
    }
    std::wstring list;
    for (const auto& path : paths) {
        if (path.empty()) {
            return failure("A dragged file's path is empty");
        }
        if (path.find('\0') != std::string::npos) {
            return failure("A dragged file's path holds a NUL character");
        }
        list += wide_from_utf8(path);
        list.push_back(L'\0');
    }
    // The second NUL in a row ends the list. For "C:\a" and "C:\b" it holds 5 + 5 + 1 = 11 units,
    // 22 bytes after the header.
    list.push_back(L'\0');

    const std::size_t list_bytes = list.size() * sizeof(wchar_t);
    GlobalMemory block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list_bytes));
    if (!block) {
        return failure("Unable to hold the dragged files: " + last_error_text());
    }
    // A movable block's handle is not an address; locking gives the pointer to write through.
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block.get()));
    if (bytes == nullptr) {
        return failure("Unable to hold the dragged files: " + last_error_text());
    }
    DROPFILES header{};
    // Offset from the block's start to the first path, which is right behind the header.
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::memcpy(bytes, &header, sizeof(header));
    std::memcpy(bytes + sizeof(DROPFILES), list.data(), list_bytes);
    GlobalUnlock(block.get());
    return block;
}

Result<GlobalMemory> copy_global_memory(HGLOBAL source) {
    const SIZE_T size = GlobalSize(source);
    const void* from = GlobalLock(source);
    if (from == nullptr) {
        return failure("Unable to read the dragged files: " + last_error_text());
    }
    GlobalMemory copy(GlobalAlloc(GMEM_MOVEABLE, size));
    void* to = copy ? GlobalLock(copy.get()) : nullptr;
    if (to == nullptr) {
        // `copy` frees itself, but the lock on the caller's block has to be undone by hand.
        GlobalUnlock(source);
        return failure("Unable to copy the dragged files: " + last_error_text());
    }
    std::memcpy(to, from, size);
    GlobalUnlock(copy.get());
    GlobalUnlock(source);
    return copy;
}

} // namespace quillarby::desktop::windows_host
