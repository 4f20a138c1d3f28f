/*
 * Maps a request to a table entry and builds the response around it. The request is decoded,
 * turned into a key and widened into a list of candidates, and the first one the provider can
 * deliver wins. With a policy configured, pages pass through process_page; other files go out byte
 * for byte.
 */
#include "asset_protocol.h"

#include "asset_request_path.h"
#include "content_type.h"
#include "page_policy.h"
#include "utf8_text.h"

namespace quillarby::desktop {
namespace {

constexpr std::string_view not_found_prefix = "asset not found: ";

std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

} // namespace

// Only a reference to the provider is kept, so it must outlive this object.
AssetProtocol::AssetProtocol(const AssetProvider& provider, std::string configured_policy,
                             NonceSource nonces)
    : provider_(provider), configured_policy_(std::move(configured_policy)),
      nonces_(std::move(nonces)) {}

AssetResponse AssetProtocol::answer(std::string_view request) const {
    const std::string path = decoded_request_path(request);
    for (const std::string& key : asset_key_candidates(asset_key_of(path))) {
        std::optional<std::vector<std::uint8_t>> file = provider_.get(key);
        if (!file) {
            continue;
        }
        AssetResponse response{200, std::string(content_type_for(key)), {}, {}};
        // Content type and policy sources follow the key that matched, not the request, so "/docs"
        // served from "/docs.html" is treated as a page.
        if (key.ends_with(".html") && !configured_policy_.empty()) {
            std::string page =
                decode_utf8_lossy({reinterpret_cast<const char*>(file->data()), file->size()});
            ProcessedPage processed = process_page(std::move(page), configured_policy_,
                                                   provider_.policy_sources(key), nonces_);
            response.headers.emplace_back("Content-Security-Policy",
                                          std::move(processed.content_security_policy));
            response.body = bytes_of(processed.body);
        } else {
            response.body = std::move(*file);
        }
        return response;
    }
    // The last candidate is "/index.html", so an unknown path normally gets that page with status
    // 200; this answer needs even that lookup to fail.
    return {500, "text/plain", {}, bytes_of(std::string(not_found_prefix) + path)};
}

} // namespace quillarby::desktop
