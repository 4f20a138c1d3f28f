#pragma once
// What the framework's asset protocol reads from the web UI compiled into the program. The
// embedded asset table implements it; the application context owns it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop {

class AssetProvider {
public:
    virtual ~AssetProvider() = default;
    /// The unpacked bytes of the asset at this "/"-rooted path, or nothing.
    virtual std::optional<std::string> get(std::string_view path) const = 0;
    /// The content-security-policy sources ("'sha256-…'") for this page, scripts first.
    virtual std::vector<std::string> policy_sources(std::string_view page) const = 0;
};

} // namespace quillarby::desktop
