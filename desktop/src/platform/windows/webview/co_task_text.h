#pragma once
// Texts that the runtime hands out in memory the caller frees with CoTaskMemFree.

#include "utf16_text.h"

#include <objbase.h>
#include <string>

namespace quillarby::desktop::webview {

/// The text as UTF-8, freeing the runtime's copy (null gives an empty text).
inline std::string take_co_task_text(LPWSTR text) {
    if (text == nullptr) {
        return {};
    }
    struct Free {
        LPWSTR text;
        ~Free() { CoTaskMemFree(text); }
    } owner{text};
    return windows_host::utf8_from_wide(text);
}

} // namespace quillarby::desktop::webview
