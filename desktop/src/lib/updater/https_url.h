#pragma once
// The one form of address the updater fetches from: https with a host.

#include <string_view>

namespace quillarby::desktop::updater {

/// True for "https://host[:port][/path…]" with a non-empty host and no white space or control
/// characters anywhere (the scheme in any case).
bool is_https_url(std::string_view url);

} // namespace quillarby::desktop::updater
