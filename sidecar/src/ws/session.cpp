#include "ws/session.h"

#include "ws/upgrade.h"

#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <iostream>
#include <string>

namespace quillarby::sidecar {

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;

class StreamSession : public std::enable_shared_from_this<StreamSession> {
public:
    StreamSession(beast::tcp_stream stream, std::unique_ptr<StreamHandler> handler)
        : ws_(std::move(stream)), handler_(std::move(handler)) {}

    void run(HttpRequest upgrade) {
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
            response.set(http::field::sec_websocket_protocol, kStreamProtocol);
        }));
        ws_.read_message_max(kMaxBodyBytes);
        beast::get_lowest_layer(ws_).expires_never();
        upgrade_ = std::move(upgrade);
        ws_.async_accept(
            upgrade_, [self = shared_from_this()](beast::error_code ec) { self->on_accept(ec); });
    }

    void enqueue(std::string text) {
        net::post(ws_.get_executor(),
                  [self = shared_from_this(), text = std::move(text)]() mutable {
                      if (!self->open_) {
                          return;
                      }
                      self->outbox_.push_back(std::move(text));
                      if (self->outbox_.size() == 1) {
                          self->write_next();
                      }
                  });
    }

    void request_close() {
        net::post(ws_.get_executor(), [self = shared_from_this()] {
            self->close_requested_ = true;
            if (self->outbox_.empty()) {
                self->close_now();
            }
        });
    }

    bool is_open() const { return open_; }

private:
    class Channel : public StreamChannel {
    public:
        explicit Channel(std::weak_ptr<StreamSession> session) : session_(std::move(session)) {}
        void send(const nlohmann::json& frame) override {
            if (auto session = session_.lock()) {
                session->enqueue(
                    frame.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
            }
        }
        void close() override {
            if (auto session = session_.lock()) {
                session->request_close();
            }
        }
        bool is_open() const override {
            auto session = session_.lock();
            return session && session->is_open();
        }

    private:
        std::weak_ptr<StreamSession> session_;
    };

    /// A failing handler costs its frame, never the process.
    template <class Call> static void guarded(const char* what, Call&& call) {
        try {
            call();
        } catch (const std::exception& error) {
            std::cerr << "quillarby-sidecar: stream handler " << what << " failed: " << error.what()
                      << std::endl;
        }
    }

    void on_accept(beast::error_code ec) {
        upgrade_ = {};
        if (ec) {
            return;
        }
        open_ = true;
        guarded("on_open", [&] { handler_->on_open(std::make_shared<Channel>(weak_from_this())); });
        read_next();
    }

    void read_next() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->on_read(ec);
        });
    }

    void on_read(beast::error_code ec) {
        if (ec) {
            finish();
            return;
        }
        if (ws_.got_text()) {
            auto frame =
                nlohmann::json::parse(beast::buffers_to_string(buffer_.data()), nullptr, false);
            if (!frame.is_discarded()) {
                guarded("on_message", [&] { handler_->on_message(frame); });
            }
        }
        buffer_.consume(buffer_.size());
        read_next();
    }

    void write_next() {
        ws_.text(true);
        ws_.async_write(
            net::buffer(outbox_.front()),
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_write(ec); });
    }

    void on_write(beast::error_code ec) {
        if (ec) {
            outbox_.clear();
            return; // the pending read ends the session
        }
        outbox_.pop_front();
        if (!outbox_.empty()) {
            write_next();
        } else if (close_requested_) {
            close_now();
        }
    }

    void close_now() {
        if (!open_ || closing_) {
            return;
        }
        closing_ = true;
        ws_.async_close(websocket::close_code::normal,
                        [self = shared_from_this()](beast::error_code) {});
    }

    void finish() {
        if (open_) {
            open_ = false;
            outbox_.clear();
            guarded("on_close", [&] { handler_->on_close(); });
        }
    }

    websocket::stream<beast::tcp_stream> ws_;
    std::unique_ptr<StreamHandler> handler_;
    HttpRequest upgrade_;
    beast::flat_buffer buffer_;
    std::deque<std::string> outbox_;
    std::atomic<bool> open_ = false;
    bool close_requested_ = false;
    bool closing_ = false;
};

} // namespace

void start_stream_session(beast::tcp_stream stream, HttpRequest upgrade,
                          std::unique_ptr<StreamHandler> handler) {
    std::make_shared<StreamSession>(std::move(stream), std::move(handler))->run(std::move(upgrade));
}

} // namespace quillarby::sidecar
