#pragma once
// The HTTPS client that the feedback command sends with: one POST, answered by the status of
// the reply or by what went wrong. libcurl serves on Linux; tests use fakes.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop::feedback {

struct HttpsPostResult {
    /// The reply's status, when a reply came.
    std::optional<long> status;
    /// What failed when no reply came (for diagnostics; never shown to the page).
    std::string error;
};

class HttpsClient {
public:
    virtual ~HttpsClient() = default;
    /// Sends `body` by POST to `url` (an https address) with the given content type. The reply
    /// must come within `timeout`; its body is not read. Redirects are not followed and the
    /// server's certificate is verified.
    virtual HttpsPostResult post(const std::string& url, std::string_view body,
                                 std::string_view content_type,
                                 std::chrono::milliseconds timeout) = 0;
};

/// Builds one client for one request; null when no client can be built.
using HttpsClientFactory = std::function<std::unique_ptr<HttpsClient>()>;

} // namespace quillarby::desktop::feedback
