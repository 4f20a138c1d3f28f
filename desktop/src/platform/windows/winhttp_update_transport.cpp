/*
 * Downloads one address and streams the body to a receiver. `fetch` checks the status first,
 * announces the length through `on_start`, then passes the body on in chunks while counting it. A
 * failure at any step, including one answered by the receiver, stops the download and is returned.
 */
#include "winhttp_update_transport.h"

#include "winhttp_exchange.h"

#include <array>

namespace quillarby::desktop::windows_host {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

class WinHttpUpdateTransport final : public updater::UpdateTransport {
public:
    Result<> fetch(const std::string& url, std::chrono::milliseconds timeout,
                   updater::BodyReceiver& receiver) override {
        auto exchange = HttpsExchange::open(url, L"GET", Redirects::follow_https, timeout);
        if (!exchange) {
            return failure(exchange.error());
        }
        if (auto sent = exchange->send({}, {}); !sent) {
            return sent;
        }
        const auto status = exchange->status();
        if (!status) {
            return failure(status.error());
        }
        // Other success codes are refused too; a 206, for instance, would carry just a part of the
        // file.
        if (*status != 200) {
            return failure("The server answered with status " + std::to_string(*status) + ".");
        }
        const auto announced = exchange->content_length();
        if (auto started = receiver.on_start(announced); !started) {
            return started;
        }
        std::array<char, kChunkSize> chunk{};
        std::uint64_t received = 0;
        for (;;) {
            const auto count = exchange->read(chunk.data(), chunk.size());
            if (!count) {
                return failure(count.error());
            }
            if (*count == 0) {
                break;
            }
            received += *count;
            // Checked before the chunk is handed over: with 100 bytes announced, chunks of 60 and
            // 50 make 110, and the second never reaches the receiver.
            if (announced && received > *announced) {
                return failure("The reply is longer than its announced length.");
            }
            if (auto taken = receiver.on_bytes(std::string_view(chunk.data(), *count)); !taken) {
                return taken;
            }
        }
        // By now the receiver has had its bytes, so only the success returned below tells that the
        // body is whole. Without an announced length, the end of the stream is taken as the end of
        // the body.
        if (announced && received != *announced) {
            return failure("The reply ended after " + std::to_string(received) + " of " +
                           std::to_string(*announced) + " bytes.");
        }
        return {};
    }
};

} // namespace

std::shared_ptr<updater::UpdateTransport> make_winhttp_update_transport() {
    return std::make_shared<WinHttpUpdateTransport>();
}

} // namespace quillarby::desktop::windows_host
