#pragma once
// Answers the web views' requests for the app's own origin from the embedded asset table.

#include "asset_provider.h"
#include "os_random.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillarby::desktop {

struct AssetResponse {
    int status = 200;
    std::string content_type;
    /// Extra response headers: "Content-Security-Policy" for pages, none otherwise.
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
};

class AssetProtocol {
public:
    /// `configured_policy` is the app's content security policy (empty: none configured).
    /// `nonces` makes the pages' nonces; the system's random source unless a test injects one.
    AssetProtocol(const AssetProvider& provider, std::string configured_policy,
                  NonceSource nonces = os_random_u64);

    /// The answer to a request for `request` (the request URL, or only its path). Safe to call
    /// from several threads at once.
    AssetResponse answer(std::string_view request) const;

private:
    const AssetProvider& provider_;
    std::string configured_policy_;
    NonceSource nonces_;
};

} // namespace quillarby::desktop
