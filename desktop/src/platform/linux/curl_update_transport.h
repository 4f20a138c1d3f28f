#pragma once
// The updater's HTTPS transport on Linux, on libcurl: https only, redirects followed to https
// addresses only, the server's certificate and host name always verified against the system's
// authorities (plus, in test builds, one extra authority), the body handed over as it arrives.

#include "update_transport.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace quillarby::desktop::linux_host {

struct CurlTransportOptions {
    /// One more authority to trust beside the system's (test builds only); verification itself
    /// always stays on.
    std::optional<std::filesystem::path> extra_ca_file;
};

/// Prepares libcurl once, so call it on the main thread before other threads use curl.
std::shared_ptr<updater::UpdateTransport> make_curl_update_transport(CurlTransportOptions options);

} // namespace quillarby::desktop::linux_host
