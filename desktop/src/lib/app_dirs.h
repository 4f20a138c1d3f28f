#pragma once
// Where the desktop program keeps its files.

#include "platform.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillarby::desktop {

inline constexpr std::string_view kAppDirVariable = "QUILLARBY_APP_DIR";

/// The application data directory, evaluated afresh on each call: `QUILLARBY_APP_DIR` when it
/// is present and not empty (unchanged, not checked); else the roaming application-data folder
/// with `identifier` appended; else the working directory; else ".". Creates nothing.
std::filesystem::path app_data_dir(const Environment& environment, std::string_view identifier);

/// The roaming application-data folder with `identifier` appended, or nothing when the known
/// folder cannot be resolved. `QUILLARBY_APP_DIR` plays no part here.
std::optional<std::filesystem::path> roaming_identifier_dir(const Environment& environment,
                                                            std::string_view identifier);

/// `main-window-state.json` in the roaming folder of the identifier, or nothing.
std::optional<std::filesystem::path> window_state_path(const Environment& environment,
                                                       std::string_view identifier);

} // namespace quillarby::desktop
