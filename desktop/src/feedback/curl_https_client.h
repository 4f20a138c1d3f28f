#pragma once
// The HTTPS client on Linux, on libcurl: https only, certificates verified against the
// system's trust store, no redirects, no body read from the reply.

#include "https_client.h"

#include <filesystem>
#include <optional>

namespace quillarby::desktop::feedback {

struct CurlClientOptions {
    /// A certificate-authority file to trust instead of the system's store (tests use a
    /// throw-away authority); verification itself always stays on.
    std::optional<std::filesystem::path> ca_file;
};

/// Builds curl clients. Prepares the library once, so call it first on the main thread,
/// before other threads use curl.
HttpsClientFactory curl_https_client_factory(CurlClientOptions options = {});

} // namespace quillarby::desktop::feedback
