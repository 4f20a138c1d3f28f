/*
 * Prepares a page and its policy together, so that the nonces written into the body are the ones
 * the header lists. The configured policy is parsed, extended for scripts and then for styles, and
 * formatted again; both steps edit the same page and policy in place.
 */
#include "page_policy.h"

#include "content_security_policy.h"

#include <algorithm>
#include <vector>

namespace quillarby::desktop {
namespace {

/// Replaces each occurrence of `placeholder` by a fresh decimal nonce; returns the nonces in
/// the order of the occurrences.
std::vector<std::string> replace_placeholders(std::string& page, std::string_view placeholder,
                                              const NonceSource& nonces) {
    std::vector<std::string> made;
    std::size_t at = page.find(placeholder);
    while (at != std::string::npos) {
        std::string nonce = std::to_string(nonces());
        page.replace(at, placeholder.size(), nonce);
        // The search resumes behind the inserted nonce, so replaced text is not scanned again.
        at = page.find(placeholder, at + nonce.size());
        made.push_back(std::move(nonce));
    }
    return made;
}

void extend_directive(ContentSecurityPolicy& policy, std::string& page, std::string_view target,
                      std::string_view placeholder, std::span<const PolicySource> sources,
                      const NonceSource& nonces) {
    // Replacement runs before the early return below, since its result helps decide whether the
    // directive is touched at all.
    const std::vector<std::string> made = replace_placeholders(page, placeholder, nonces);
    const bool has_sources = std::any_of(sources.begin(), sources.end(),
                                         [&](const PolicySource& s) { return s.target == target; });
    if (made.empty() && !has_sources) {
        return;
    }
    PolicyDirective& directive = directive_named(policy, target);
    // A directive that `directive_named` has just created is empty and gets 'self' first; a
    // configured one keeps its sources, and the additions go behind them.
    if (std::find(directive.sources.begin(), directive.sources.end(), "'self'") ==
        directive.sources.end()) {
        directive.sources.emplace_back("'self'");
    }
    for (const std::string& nonce : made) {
        directive.sources.push_back("'nonce-" + nonce + "'");
    }
    for (const PolicySource& source : sources) {
        if (source.target == target) {
            directive.sources.emplace_back(source.text);
        }
    }
}

} // namespace

ProcessedPage process_page(std::string page, std::string_view configured_policy,
                           std::span<const PolicySource> sources, const NonceSource& nonces) {
    ContentSecurityPolicy policy = parse_content_security_policy(configured_policy);
    extend_directive(policy, page, "script-src", script_nonce_placeholder, sources, nonces);
    extend_directive(policy, page, "style-src", style_nonce_placeholder, sources, nonces);
    // The page is moved out only after both calls have finished editing it.
    return {std::move(page), format_content_security_policy(policy)};
}

} // namespace quillarby::desktop
