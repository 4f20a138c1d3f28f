#pragma once
// The `write_text_file` command's body.

#include "platform.h"

#include <string_view>

namespace quillarby::desktop {

/// Writes `contents` (UTF-8, nothing added) into the file at `path_text` (relative to the
/// working directory when relative; parent folders are not created), in place: the file is
/// created or emptied and written, so a failed write leaves it as far as it was written. Error:
/// "Unable to write <path as given>: <system message> (os error <code>)".
Result<> write_text_file(FileSystem& files, std::string_view path_text, std::string_view contents);

} // namespace quillarby::desktop
