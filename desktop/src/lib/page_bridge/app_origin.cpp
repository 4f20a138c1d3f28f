/*
 * Builds addresses of the program's own origin and decides which ones a web view may open.
 */
#include "page_bridge/app_origin.h"

namespace quillarby::desktop {

// These checks stop the build if the scheme or host is changed without the origin text.
static_assert(kAppOrigin.substr(0, kAppScheme.size()) == kAppScheme);
static_assert(kAppOrigin.substr(kAppOrigin.size() - kAppHost.size()) == kAppHost);

bool is_app_origin_uri(std::string_view uri) {
    if (uri.substr(0, kAppOrigin.size()) != kAppOrigin) {
        return false;
    }
    const auto rest = uri.substr(kAppOrigin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool is_allowed_navigation(std::string_view uri) {
    return is_app_origin_uri(uri) || uri == "about:blank";
}

std::string app_page_uri(std::string_view page) {
    return std::string(kAppOrigin) + "/" + std::string(page);
}

std::string app_origin_pattern() {
    return std::string(kAppOrigin) + "/*";
}

} // namespace quillarby::desktop
