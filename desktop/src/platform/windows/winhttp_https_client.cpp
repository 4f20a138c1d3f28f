/*
 * Posts a body over a fresh exchange per call and reports the reply's status. The client keeps no
 * state between posts, and the first step that fails ends the post with an error text and no
 * status.
 */
#include "winhttp_https_client.h"

#include "utf16_text.h"
#include "winhttp_exchange.h"

namespace quillarby::desktop::windows_host {
namespace {

class WinHttpHttpsClient final : public feedback::HttpsClient {
public:
    feedback::HttpsPostResult post(const std::string& url, std::string_view body,
                                   std::string_view content_type,
                                   std::chrono::milliseconds timeout) override {
        // With redirects refused, a 302 comes back to the caller as status 302 and the body is not
        // sent on to another address.
        auto exchange = HttpsExchange::open(url, L"POST", Redirects::refuse, timeout);
        if (!exchange) {
            return {std::nullopt, exchange.error()};
        }
        const std::wstring headers = L"Content-Type: " + wide_from_utf8(content_type);
        if (auto sent = exchange->send(headers, body); !sent) {
            return {std::nullopt, sent.error()};
        }
        auto status = exchange->status();
        if (!status) {
            return {std::nullopt, status.error()};
        }
        // A status such as 500 is still a result here, with an empty error; judging it is left to
        // the caller.
        return {static_cast<long>(*status), {}};
    }
};

} // namespace

feedback::HttpsClientFactory winhttp_https_client_factory() {
    return []() -> std::unique_ptr<feedback::HttpsClient> {
        return std::make_unique<WinHttpHttpsClient>();
    };
}

} // namespace quillarby::desktop::windows_host
