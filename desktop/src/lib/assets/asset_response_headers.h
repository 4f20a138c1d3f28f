#pragma once
// An asset answer's status line text and header block, for web views that take a response as
// text ("Name: value" lines joined by CR LF).

#include "asset_protocol.h"

#include <string>
#include <string_view>

namespace quillarby::desktop {

/// The reason phrase of the statuses the asset protocol answers ("OK", "Not Found", ...); an
/// unknown status gives an empty text.
std::string_view asset_reason_phrase(int status);

/// "Content-Type: <type>" followed by the answer's extra headers, one per line. A CR or LF in
/// a name or value is dropped, so no header can add lines of its own.
std::string asset_response_header_block(const AssetResponse& response);

} // namespace quillarby::desktop
