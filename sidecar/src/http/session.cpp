#include "http/session.h"

#include "http/response.h"
#include "ws/session.h"
#include "ws/upgrade.h"

#include <array>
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

constexpr auto kWriteTimeout = std::chrono::minutes(2);
constexpr std::uint32_t kHeaderLimit = 64 * 1024;
/// After refusing a request whose body was not read, the connection reads and drops at most
/// this much for at most this long, so the client gets to read the answer before the close.
constexpr std::size_t kDrainBytes = 1024 * 1024;
constexpr auto kDrainTimeout = std::chrono::seconds(1);

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(net::ip::tcp::socket socket, const Dispatcher& dispatcher,
                const WsRegistry& streams, const ServerLimits& limits, const BodyBudget& bodies,
                ConnectionSlots::Slot slot)
        : stream_(std::move(socket)), dispatcher_(dispatcher), streams_(streams), limits_(limits),
          bodies_(bodies), slot_(std::move(slot)) {}

    void run() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read_next(); });
    }

    /// Answers without reading a request, then closes.
    void refuse(HttpResponse response) {
        net::dispatch(stream_.get_executor(),
                      [self = shared_from_this(), response = std::move(response)]() mutable {
                          self->send_then_drain(std::move(response));
                      });
    }

private:
    void read_next() {
        parser_.emplace();
        body_held_.release(); // the last request's body went with its parser
        parser_->body_limit(kMaxBodyBytes);
        parser_->header_limit(kHeaderLimit);
        // One deadline for the whole request, head and body.
        stream_.expires_after(limits_.request_timeout);
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_head(ec); });
    }

    void on_head(beast::error_code ec) {
        if (ec == http::error::header_limit) {
            HttpRequest nothing{http::verb::unknown, "", 11};
            nothing.keep_alive(false);
            send_then_drain(dispatcher_.reject(
                nothing, http::status::request_header_fields_too_large, "header_too_large",
                "The request header is larger than 64 KiB."));
            return;
        }
        if (ec && ec != http::error::body_limit) {
            // End of stream, time-out or a message that is not HTTP: drop the connection.
            close();
            return;
        }
        const HttpRequest& head = parser_->get();
        const bool upgrade = beast::websocket::is_upgrade(head);
        if (!upgrade && head.method() != http::verb::options && !dispatcher_.authorized(head)) {
            // Refused from the head alone: not a byte of the body is read.
            answer_without_body(dispatcher_.unauthorized(head));
            return;
        }
        if (upgrade) {
            on_upgrade();
            return;
        }
        if (ec == http::error::body_limit) {
            answer_without_body(
                dispatcher_.reject(head, http::status::payload_too_large, "payload_too_large",
                                   "The request body is larger than the sidecar accepts."));
            return;
        }
        if (head.method() == http::verb::options) {
            answer_without_body(dispatcher_.handle(head));
            return;
        }
        if (parser_->is_done()) {
            answer(parser_->get());
            return;
        }
        // Held against the shared bound before a byte of it is read: the declared length now, a
        // body without one as it arrives.
        if (!bodies_.hold(body_held_, parser_->content_length().value_or(0))) {
            refuse_body();
            return;
        }
        read_body();
    }

    void read_body() {
        http::async_read_some(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_body(ec); });
    }

    void on_body(beast::error_code ec) {
        if (ec == http::error::body_limit) {
            answer_without_body(dispatcher_.reject(
                parser_->get(), http::status::payload_too_large, "payload_too_large",
                "The request body is larger than the sidecar accepts."));
            return;
        }
        if (ec) {
            close();
            return;
        }
        if (!bodies_.hold(body_held_, parser_->get().body().size())) {
            refuse_body();
            return;
        }
        if (!parser_->is_done()) {
            read_body();
            return;
        }
        answer(parser_->get());
    }

    /// Other connections' bodies fill the bound: this one is not read (nor kept).
    void refuse_body() {
        body_held_.release();
        answer_without_body(dispatcher_.reject(
            parser_->get(), http::status::service_unavailable, "unavailable",
            "The sidecar is receiving too many request bodies at once; try again shortly."));
    }

    /// Answers a complete request; a deferred route answers later, from its work pool, while
    /// this connection reads nothing and the request threads serve other connections.
    void answer(const HttpRequest& request) {
        stream_.expires_never();
        dispatcher_.handle_async(request, [self = shared_from_this()](HttpResponse response) {
            net::dispatch(self->stream_.get_executor(),
                          [self, response = std::move(response)]() mutable {
                              self->send(std::move(response));
                          });
        });
    }

    void on_upgrade() {
        auto decision = decide_upgrade(parser_->get(), streams_, dispatcher_);
        auto* accept = std::get_if<AcceptStream>(&decision);
        if (accept == nullptr) {
            refuse_upgrade(std::get<HttpResponse>(std::move(decision)));
            return;
        }
        if (!parser_->is_done()) {
            refuse_upgrade(dispatcher_.reject(parser_->get(), http::status::bad_request,
                                              "bad_request", "A stream request carries no body."));
            return;
        }
        std::unique_ptr<StreamHandler> handler;
        try {
            handler = (*accept->factory)(accept->target);
        } catch (const ApiError& refused) {
            // The stream refuses this connection (too many open): answered like a route's error.
            refuse_upgrade(dispatcher_.reject(parser_->get(), refused.status(), refused.code(),
                                              refused.what()));
            return;
        } catch (const std::exception& error) {
            std::cerr << "quillarby-sidecar: opening stream " << accept->target.path
                      << " failed: " << error.what() << std::endl;
        }
        if (!handler) {
            refuse_upgrade(dispatcher_.reject(parser_->get(), http::status::internal_server_error,
                                              "internal_error", "The stream could not be opened."));
            return;
        }
        stream_.expires_never();
        start_stream_session(std::move(stream_), parser_->release(), std::move(handler), limits_,
                             std::move(slot_));
    }

    /// A refused upgrade ends the connection after the answer.
    void refuse_upgrade(HttpResponse refusal) {
        refusal.keep_alive(false);
        refusal.prepare_payload();
        answer_without_body(std::move(refusal));
    }

    /// Answers and ends the connection when the request's body (if any) was left unread.
    void answer_without_body(HttpResponse response) {
        if (!parser_->is_done()) {
            response.keep_alive(false);
            response.prepare_payload();
            send_then_drain(std::move(response));
            return;
        }
        send(std::move(response));
    }

    void send(HttpResponse response) {
        const bool keep_alive = response.keep_alive();
        write(std::move(response), [keep_alive](HttpSession& self) {
            if (keep_alive) {
                self.read_next();
            } else {
                self.close();
            }
        });
    }

    /// Answers, then reads and drops what the client is still sending (bounded) before closing,
    /// so that closing with unread bytes does not reset the connection under the answer.
    void send_then_drain(HttpResponse response) {
        response.keep_alive(false);
        response.prepare_payload();
        write(std::move(response), [](HttpSession& self) {
            beast::error_code ignored;
            self.stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
            self.stream_.expires_after(kDrainTimeout);
            // Made only now: an idle connection carries no drain buffer.
            self.drain_buffer_ = std::make_unique<std::array<char, 4096>>();
            self.drain();
        });
    }

    void drain() {
        stream_.async_read_some(net::buffer(*drain_buffer_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->drained_ += n;
                                    if (ec || self->drained_ >= kDrainBytes) {
                                        self->close();
                                    } else {
                                        self->drain();
                                    }
                                });
    }

    template <class Then> void write(HttpResponse response, Then then) {
        auto message = std::make_shared<HttpResponse>(std::move(response));
        stream_.expires_after(kWriteTimeout);
        http::async_write(
            stream_, *message,
            [self = shared_from_this(), message, then](beast::error_code ec, std::size_t) {
                if (ec) {
                    self->close();
                } else {
                    then(*self);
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
    const ServerLimits& limits_;
    const BodyBudget& bodies_;
    BodyBudget::Held body_held_;
    ConnectionSlots::Slot slot_;
    std::unique_ptr<std::array<char, 4096>> drain_buffer_;
    std::size_t drained_ = 0;
};

} // namespace

void start_http_session(net::ip::tcp::socket socket, const Dispatcher& dispatcher,
                        const WsRegistry& streams, const ServerLimits& limits,
                        const BodyBudget& bodies, ConnectionSlots::Slot slot) {
    std::make_shared<HttpSession>(std::move(socket), dispatcher, streams, limits, bodies,
                                  std::move(slot))
        ->run();
}

void refuse_http_connection(net::ip::tcp::socket socket, const Dispatcher& dispatcher,
                            const WsRegistry& streams, const ServerLimits& limits,
                            const BodyBudget& bodies, HttpResponse response) {
    std::make_shared<HttpSession>(std::move(socket), dispatcher, streams, limits, bodies, nullptr)
        ->refuse(std::move(response));
}

} // namespace quillarby::sidecar
