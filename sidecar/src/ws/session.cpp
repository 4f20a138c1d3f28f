/*
 * Runs one WebSocket connection from handshake to close, kept alive by the shared pointers its
 * pending operations hold. After the accept, a chain of reads feeds the handler, and the read that
 * fails ends the session. Texts and close requests may come from other threads, so they are posted
 * to the stream's executor, where the queue and the flags change; one write at a time drains the
 * queue from its front. Closing only starts the close handshake: reading goes on until it reports
 * the end, and then the handler hears of it once.
 */
#include "ws/session.h"

#include "http/json_body.h"
#include "ws/upgrade.h"

#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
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

/// The most of a message one read takes.
constexpr std::size_t kReadPieceBytes = 64 * 1024;

class StreamSession : public std::enable_shared_from_this<StreamSession> {
public:
    StreamSession(beast::tcp_stream stream, std::unique_ptr<StreamHandler> handler,
                  const ServerLimits& limits, ConnectionSlots::Slot slot)
        : ws_(std::move(stream)), handler_(std::move(handler)), limits_(limits),
          slot_(std::move(slot)), drop_timer_(ws_.get_executor()) {}

    // Separate from the constructor because shared_from_this needs a shared_ptr that already owns
    // the session.
    void run(HttpRequest upgrade) {
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
            response.set(http::field::sec_websocket_protocol, kStreamProtocol);
        }));
        ws_.read_message_max(kMaxBodyBytes);
        // Streams send many small frames in a row: without this, each waits for the client's
        // delayed acknowledgement of the one before (tens of milliseconds).
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().set_option(net::ip::tcp::no_delay(true), ignored);
        // The websocket timeouts set above take over, so the timer of the TCP layer must not cut a
        // quiet but healthy stream.
        beast::get_lowest_layer(ws_).expires_never();
        upgrade_ = std::move(upgrade);
        ws_.async_accept(
            upgrade_, [self = shared_from_this()](beast::error_code ec) { self->on_accept(ec); });
    }

    void enqueue(std::string text) {
        net::post(ws_.get_executor(),
                  [self = shared_from_this(), text = std::move(text)]() mutable {
                      // Texts that arrive before the accept, after the end or after an overflow
                      // are dropped.
                      if (!self->open_ || self->overflowed_) {
                          return;
                      }
                      // The front stays in the queue while it is written, so it counts too: with
                      // stream_queue_frames at 2, a third text overflows while the first is still
                      // going out.
                      self->queued_bytes_ += text.size();
                      self->outbox_.push_back(std::move(text));
                      // One frame alone may be larger than the bound: it is sent as it is.
                      if (self->outbox_.size() > 1 &&
                          (self->outbox_.size() > self->limits_.stream_queue_frames ||
                           self->queued_bytes_ > self->limits_.stream_queue_bytes)) {
                          self->overflow();
                      } else if (self->outbox_.size() == 1) {
                          self->write_next();
                      }
                  });
    }

    void request_close() {
        net::post(ws_.get_executor(), [self = shared_from_this()] {
            self->close_requested_ = true;
            // With texts still queued, on_write closes after the last one instead.
            if (self->outbox_.empty()) {
                self->close_now();
            }
        });
    }

    bool is_open() const { return open_; }

private:
    // Holds the session weakly: the session owns the handler and the handler may keep its channel,
    // so a strong pointer would form a cycle that frees neither.
    class Channel : public StreamChannel {
    public:
        explicit Channel(std::weak_ptr<StreamSession> session) : session_(std::move(session)) {}
        void send(const nlohmann::json& frame) override {
            if (auto session = session_.lock()) {
                // Serialized on the caller's thread, so the frame need not outlive the call;
                // invalid UTF-8 becomes a replacement character instead of an exception.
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

    /// Reads a message a piece at a time, so that one larger than the stream takes is refused
    /// as soon as it passes the bound instead of being held whole first.
    void read_next() {
        ws_.async_read_some(
            buffer_, kReadPieceBytes,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
    }

    void on_read(beast::error_code ec) {
        if (ec) {
            finish();
            return;
        }
        // The buffer holds every piece of the message so far: with a limit of 100,000 bytes, a
        // full first piece of 65,536 passes, and a full second one, making 131,072, is refused
        // whether or not more is to come.
        const std::size_t frame_limit = handler_->max_frame_bytes();
        if (frame_limit > 0 && buffer_.size() > frame_limit) {
            close_now({websocket::close_code::too_big, "message too big"});
        }
        if (closing_) {
            // Whatever comes after the close is dropped as it arrives; the read ends with it.
            buffer_.consume(buffer_.size());
            read_next();
            return;
        }
        if (!ws_.is_message_done()) {
            read_next();
            return;
        }
        if (ws_.got_text()) {
            const std::string text = beast::buffers_to_string(buffer_.data());
            // The raw text is handed over before parsing, so the handler also sees texts that turn
            // out unreadable.
            guarded("on_frame_text", [&] { handler_->on_frame_text(text); });
            auto frame = read_json(text);
            if (auto* value = std::get_if<nlohmann::json>(&frame)) {
                guarded("on_message", [&] { handler_->on_message(*value); });
            } else if (std::get<JsonReadError>(frame).kind == JsonReadError::Kind::TooDeep) {
                // Not a frame any client of the API sends: refuse it as bad data.
                close_now(websocket::close_code::bad_payload);
            } else {
                guarded("on_unreadable_frame", [&] { handler_->on_unreadable_frame(); });
            }
        } else {
            guarded("on_unreadable_frame", [&] { handler_->on_unreadable_frame(); });
        }
        // Must be emptied before the next read, or the next message would be appended to this one
        // and measured together with it.
        buffer_.consume(buffer_.size());
        read_next();
    }

    void write_next() {
        ws_.text(true);
        // The buffer only points into the front string, which must stay put until on_write. Adding
        // to a deque's back, or removing from it while the front remains, leaves references to the
        // front valid.
        ws_.async_write(
            net::buffer(outbox_.front()),
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_write(ec); });
    }

    void on_write(beast::error_code ec) {
        if (ec) {
            outbox_.clear();
            queued_bytes_ = 0;
            return; // the pending read ends the session
        }
        queued_bytes_ -= outbox_.front().size();
        outbox_.pop_front();
        if (!outbox_.empty()) {
            write_next();
        } else if (close_requested_) {
            close_now();
        }
    }

    void close_now(websocket::close_reason reason = websocket::close_code::normal) {
        if (!open_ || closing_) {
            return;
        }
        closing_ = true;
        ws_.async_close(reason, [self = shared_from_this()](beast::error_code) {});
    }

    /// The client takes its frames slower than they come: drop what waits (but the frame being
    /// written), say so with 1013, and cut the connection if even that does not go out in time.
    void overflow() {
        overflowed_ = true;
        while (outbox_.size() > 1) {
            queued_bytes_ -= outbox_.back().size();
            outbox_.pop_back();
        }
        close_now(websocket::close_code::try_again_later);
        drop_timer_.expires_after(limits_.stream_close_grace);
        drop_timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            // finish cancels the timer, which arrives here as an error. If the stream is still
            // open, closing the socket makes the pending read fail, and that read runs finish.
            if (!ec && self->open_) {
                beast::get_lowest_layer(self->ws_).close();
            }
        });
    }

    void finish() {
        drop_timer_.cancel();
        // A stream that was never accepted gets no on_close. Clearing open_ first means the
        // channel already reports the end while on_close runs.
        if (open_) {
            open_ = false;
            outbox_.clear();
            queued_bytes_ = 0;
            guarded("on_close", [&] { handler_->on_close(); });
        }
    }

    websocket::stream<beast::tcp_stream> ws_;
    std::unique_ptr<StreamHandler> handler_;
    HttpRequest upgrade_;
    beast::flat_buffer buffer_;
    // A reference: the limits must outlive the session.
    const ServerLimits& limits_;
    ConnectionSlots::Slot slot_;
    net::steady_timer drop_timer_;
    std::deque<std::string> outbox_;
    // The sum of the sizes in outbox_, the text being written included.
    std::size_t queued_bytes_ = 0;
    bool overflowed_ = false;
    // Atomic because Channel::is_open reads it from any thread; the other flags are touched on the
    // stream's executor alone.
    std::atomic<bool> open_ = false;
    bool close_requested_ = false;
    bool closing_ = false;
};

} // namespace

void start_stream_session(beast::tcp_stream stream, HttpRequest upgrade,
                          std::unique_ptr<StreamHandler> handler, const ServerLimits& limits,
                          ConnectionSlots::Slot slot) {
    std::make_shared<StreamSession>(std::move(stream), std::move(handler), limits, std::move(slot))
        ->run(std::move(upgrade));
}

} // namespace quillarby::sidecar
