#pragma once
// The environment block a child process is started with on Windows.

#include "sidecar/child_process.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop::windows_host {

/// The entries ("NAME=value") of an environment block: UTF-16 texts, each ended by a null
/// character, the whole ended by one more.
std::vector<std::wstring> environment_entries(const wchar_t* block);

/// The name of an entry. Names may begin with "=" (the per-drive current folders, "=C:=C:\x"),
/// so the name ends at the first "=" after its first character.
std::wstring_view environment_name(std::wstring_view entry);

/// `inherited` with `additions` appended in their order, as one block for
/// CREATE_UNICODE_ENVIRONMENT. An inherited entry whose name equals the name of an addition
/// (compared without regard to case, as Windows compares variable names) gives way to it.
std::wstring environment_block(const std::vector<std::wstring>& inherited,
                               const sidecar::EnvironmentAdditions& additions);

/// The calling process's own environment entries, in their order.
std::vector<std::wstring> current_environment_entries();

} // namespace quillarby::desktop::windows_host
