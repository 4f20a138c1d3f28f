#pragma once
// The content type the asset protocol sends for a served file.

#include <string_view>

namespace quillarby::desktop {

/// The usual content type for the extension of `key` (case-insensitive); a generic binary type
/// for an extension not in the list.
std::string_view content_type_for(std::string_view key);

} // namespace quillarby::desktop
