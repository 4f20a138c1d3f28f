#pragma once
// The `write_text_file` command's body.

#include "platform.h"

#include <string_view>

namespace quillarby::desktop {

/// Writes `contents` (UTF-8, nothing added) as the whole file at `path_text` (relative to the
/// working directory when relative; parent folders are not created). The file is replaced as a
/// whole, so a failed write leaves its previous content. Error: "Unable to write <path as
/// given>: <system message> (os error <code>)".
Result<> write_text_file(FileSystem& files, std::string_view path_text, std::string_view contents);

} // namespace quillarby::desktop
