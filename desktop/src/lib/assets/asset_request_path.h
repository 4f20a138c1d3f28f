#pragma once
// From a request URL of the asset protocol to the key texts it may be served from.

#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop {

/// The request's path without query and fragment, one trailing "/" dropped, percent-decoded
/// (invalid UTF-8 replaced), "index.html" when that leaves nothing, else without one leading
/// "/". `request` is a whole URL ("quillarby://localhost/chat") or only its path ("/chat").
std::string decoded_request_path(std::string_view request);

/// "/" followed by the path's components (separated by "/" or "\"; empty and "." components
/// dropped) joined by "/".
std::string asset_key_of(std::string_view decoded_path);

/// The keys to try, in order: the key, the key with ".html", the key with "/index.html", and
/// "/index.html".
std::vector<std::string> asset_key_candidates(std::string_view key);

} // namespace quillarby::desktop
