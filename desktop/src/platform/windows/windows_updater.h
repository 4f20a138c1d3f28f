#pragma once
// The updater's Windows part for the program's assembly: WinHTTP for HTTPS and private package
// files under the user's local application data. The application's "updater" setting is read by
// the assembly.

#include "platform_pieces.h"
#include "win32_update_installer.h"

#include <string>

namespace quillarby::desktop::windows_host {

/// `prompt_owner` is asked on the installing task's thread (see win32_update_installer.h).
UpdaterParts windows_updater_parts(const std::string& identifier, PromptOwner prompt_owner);

} // namespace quillarby::desktop::windows_host
