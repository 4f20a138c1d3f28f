/*
 * Splits environment blocks into lists of entries and joins such a list with additions into the
 * block for a child process. Entries become owned strings, those that an addition overrides are
 * dropped by name, and the additions go behind the rest. The functions share no state.
 */
#include "win32_environment_block.h"

#include "utf16_text.h"

#include <algorithm>
#include <windows.h>

namespace quillarby::desktop::windows_host {
namespace {

bool same_variable_name(std::wstring_view left, std::wstring_view right) {
    return CompareStringOrdinal(left.data(), static_cast<int>(left.size()), right.data(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

std::vector<std::wstring> environment_entries(const wchar_t* block) {
    std::vector<std::wstring> entries;
    if (block == nullptr) {
        return entries;
    }
    // For "A=1\0B=2\0\0" the first text has 3 characters, so the step of 4 lands on "B"; the next
    // step lands on the closing null and ends the loop.
    for (const wchar_t* entry = block; *entry != L'\0';) {
        const std::wstring_view text(entry);
        entries.emplace_back(text);
        entry += text.size() + 1;
    }
    return entries;
}

std::wstring_view environment_name(std::wstring_view entry) {
    // In "=C:=C:\x" the search from index 1 finds index 3, which gives "=C:". Without a later "="
    // the whole entry is the name. The result is a view and must not outlive the entry's text.
    const std::size_t end = entry.find(L'=', 1);
    return entry.substr(0, end);
}

std::wstring environment_block(const std::vector<std::wstring>& inherited,
                               const sidecar::EnvironmentAdditions& additions) {
    std::vector<std::wstring> added;
    added.reserve(additions.size());
    for (const auto& [name, value] : additions) {
        added.push_back(wide_from_utf8(name) + L"=" + wide_from_utf8(value));
    }
    std::wstring block;
    const auto append = [&block](std::wstring_view entry) {
        block.append(entry);
        block.push_back(L'\0');
    };
    for (const std::wstring& entry : inherited) {
        const std::wstring_view name = environment_name(entry);
        const bool replaced = std::ranges::any_of(added, [&](const std::wstring& addition) {
            return same_variable_name(name, environment_name(addition));
        });
        // With "Path=a" and "X=1" inherited and "PATH=b" added, the block becomes
        // "X=1\0PATH=b\0\0".
        if (!replaced) {
            append(entry);
        }
    }
    for (const std::wstring& entry : added) {
        append(entry);
    }
    if (block.empty()) {
        // An empty block still needs its two null characters.
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

std::vector<std::wstring> current_environment_entries() {
    wchar_t* block = GetEnvironmentStringsW();
    // The entries are copies, so they stay valid once the system's block is freed.
    std::vector<std::wstring> entries = environment_entries(block);
    if (block != nullptr) {
        FreeEnvironmentStringsW(block);
    }
    return entries;
}

} // namespace quillarby::desktop::windows_host
