#pragma once
// One HTTPS request over WinHTTP, shared by the feedback client and the updater's transport:
// https only, the server's certificate and host name verified by the system (never switched
// off), the whole exchange bounded by one deadline, redirects followed (to https only, at most
// five) or not at all.

#include "result.h"
#include "winhttp_handle.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop::windows_host {

enum class Redirects { refuse, follow_https };

/// "<WinHTTP's or the system's message> (os error <code>)".
std::string winhttp_error_text(std::uint32_t code);

class HttpsExchange {
public:
    /// Opens the request without sending anything; fails on an address that is not https.
    static Result<HttpsExchange> open(const std::string& url, std::wstring_view verb,
                                      Redirects redirects, std::chrono::milliseconds timeout);

    /// Sends the request with `headers` ("Name: value" lines joined by CR LF, may be empty) and
    /// `body`, and waits for the reply's headers.
    Result<> send(std::wstring_view headers, std::string_view body);
    /// The reply's status; after `send`.
    Result<std::uint32_t> status() const;
    /// The announced length of the reply's body, when it has one.
    std::optional<std::uint64_t> content_length() const;
    /// Reads the next bytes of the body into `buffer`; 0 at its end.
    Result<std::size_t> read(char* buffer, std::size_t size);

private:
    using Clock = std::chrono::steady_clock;
    HttpsExchange() = default;
    /// Bounds the next step by what is left of the deadline; fails when nothing is.
    Result<> limit_next_step();

    WinHttpHandle session_;
    WinHttpHandle connection_;
    WinHttpHandle request_;
    Clock::time_point deadline_{};
};

} // namespace quillarby::desktop::windows_host
