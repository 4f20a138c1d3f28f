#pragma once
// Cross-origin access for the pages: they load from the desktop program's own origin and call
// 127.0.0.1 with custom headers, so browsers ask first (preflight) and only show answers that
// name their origin.

#include "http/types.h"

#include <string_view>

namespace quillarby::sidecar {

/// True for the origins the pages are served from.
bool is_page_origin(std::string_view origin);

/// The answer to a preflight (any OPTIONS request): 204, with the CORS permissions when the
/// request's Origin is a page origin and none otherwise.
HttpResponse preflight_response(const HttpRequest& request);

/// Adds the CORS headers of a real answer when `origin` is a page origin.
void apply_cors(HttpResponse& response, std::string_view origin);

} // namespace quillarby::sidecar
