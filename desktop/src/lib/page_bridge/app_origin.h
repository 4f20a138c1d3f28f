#pragma once
// The origin the program serves its own pages from, through its custom URI scheme.

#include <string>
#include <string_view>

namespace quillarby::desktop {

inline constexpr std::string_view kAppScheme = "quillarby";
inline constexpr std::string_view kAppHost = "localhost";
/// "quillarby://localhost"
inline constexpr std::string_view kAppOrigin = "quillarby://localhost";

/// True for a URI of the program's own origin (any path, query or fragment).
bool is_app_origin_uri(std::string_view uri);

/// True for an address a web view of the program may navigate to: its own origin or the empty
/// page. Anything else (a link, a page setting its location) is refused, so no outside page
/// ever runs in a window with the bridge.
bool is_allowed_navigation(std::string_view uri);

/// The address of one of the program's pages ("quillarby://localhost/<page>").
std::string app_page_uri(std::string_view page);

/// The pattern that matches every page of the origin ("quillarby://localhost/*").
std::string app_origin_pattern();

} // namespace quillarby::desktop
