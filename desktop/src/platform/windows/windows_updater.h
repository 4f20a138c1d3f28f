#pragma once
// The updater's Windows part for the program's assembly: WinHTTP for HTTPS and private package
// files under the user's local application data. The application's "updater" setting is read by
// the assembly.

#include "platform_pieces.h"

#include <string>

namespace quillarby::desktop::windows_host {

UpdaterParts windows_updater_parts(const std::string& identifier);

} // namespace quillarby::desktop::windows_host
