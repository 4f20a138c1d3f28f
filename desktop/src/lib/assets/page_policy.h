#pragma once
// What the asset protocol does to an entry page before sending it: fresh nonces in place of the
// placeholders, and the configured policy extended by them and by the scripts' digests.

#include "embedded_asset_table.h"
#include "os_random.h"

#include <span>
#include <string>
#include <string_view>

namespace quillarby::desktop {

/// Written as the `nonce` of each inline style element of a stored page.
inline constexpr std::string_view style_nonce_placeholder = "__QUILLARBY_STYLE_NONCE__";
/// The same for inline scripts (no page has one today).
inline constexpr std::string_view script_nonce_placeholder = "__QUILLARBY_SCRIPT_NONCE__";

struct ProcessedPage {
    std::string body;
    std::string content_security_policy; ///< the header value
};

/// Replaces every placeholder of `page` by its own fresh nonce from `nonces` and extends
/// "script-src" and "style-src" of `configured_policy`: "'self'" unless present, one
/// "'nonce-N'" per replaced occurrence, then the page's sources of that target. A directive
/// with neither nonces nor sources stays as configured.
ProcessedPage process_page(std::string page, std::string_view configured_policy,
                           std::span<const PolicySource> sources, const NonceSource& nonces);

} // namespace quillarby::desktop
