#include "http/session.h"

#include "ws/session.h"
#include "ws/upgrade.h"

#include <boost/asio/dispatch.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>

namespace quillarby::sidecar {

namespace {

namespace beast = boost::beast;
namespace net = boost::asio;

/// How long an idle keep-alive connection or a slow request may take.
constexpr auto kReadTimeout = std::chrono::minutes(2);
constexpr auto kWriteTimeout = std::chrono::minutes(2);
constexpr std::uint32_t kHeaderLimit = 64 * 1024;

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(net::ip::tcp::socket socket, const Dispatcher& dispatcher,
                const WsRegistry& streams)
        : stream_(std::move(socket)), dispatcher_(dispatcher), streams_(streams) {}

    void run() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read_next(); });
    }

private:
    void read_next() {
        parser_.emplace();
        parser_->body_limit(kMaxBodyBytes);
        parser_->header_limit(kHeaderLimit);
        stream_.expires_after(kReadTimeout);
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
    }

    void on_read(beast::error_code ec) {
        if (ec == http::error::body_limit) {
            HttpRequest head = parser_->release();
            head.keep_alive(false);
            send(dispatcher_.reject(head, http::status::payload_too_large, "payload_too_large",
                                    "The request body is larger than the sidecar accepts."));
            return;
        }
        if (ec) {
            // End of stream, time-out or a message that is not HTTP: drop the connection.
            close();
            return;
        }
        HttpRequest request = parser_->release();
        if (beast::websocket::is_upgrade(request)) {
            auto decision = decide_upgrade(request, streams_, dispatcher_);
            if (auto* accept = std::get_if<AcceptStream>(&decision)) {
                std::unique_ptr<StreamHandler> handler;
                try {
                    handler = (*accept->factory)(accept->target);
                } catch (const std::exception& error) {
                    std::cerr << "quillarby-sidecar: opening stream " << accept->target.path
                              << " failed: " << error.what() << std::endl;
                }
                if (handler) {
                    start_stream_session(std::move(stream_), std::move(request),
                                         std::move(handler));
                    return;
                }
                auto failure =
                    dispatcher_.reject(request, http::status::internal_server_error,
                                       "internal_error", "The stream could not be opened.");
                failure.keep_alive(false);
                failure.prepare_payload();
                send(std::move(failure));
                return;
            }
            auto refusal = std::get<HttpResponse>(std::move(decision));
            refusal.keep_alive(false);
            refusal.prepare_payload();
            send(std::move(refusal));
            return;
        }
        send(dispatcher_.handle(request));
    }

    void send(HttpResponse response) {
        const bool keep_alive = response.keep_alive();
        auto message = std::make_shared<HttpResponse>(std::move(response));
        stream_.expires_after(kWriteTimeout);
        http::async_write(
            stream_, *message,
            [self = shared_from_this(), message, keep_alive](beast::error_code ec, std::size_t) {
                if (ec) {
                    self->close();
                } else if (keep_alive) {
                    self->read_next();
                } else {
                    self->close();
                }
            });
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
        stream_.socket().close(ignored);
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    const Dispatcher& dispatcher_;
    const WsRegistry& streams_;
};

} // namespace

void start_http_session(net::ip::tcp::socket socket, const Dispatcher& dispatcher,
                        const WsRegistry& streams) {
    std::make_shared<HttpSession>(std::move(socket), dispatcher, streams)->run();
}

} // namespace quillarby::sidecar
