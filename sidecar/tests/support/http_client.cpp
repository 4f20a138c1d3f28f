/*
 * Runs asynchronous Boost.Beast operations one at a time to completion, so that tests can use them
 * as blocking calls with a time limit. connect opens the socket, await drives the io_context until
 * the operation's handler has run, and await_or_throw turns its error code into an exception. The
 * free functions create a context and a stream per call, while HeldConnection keeps both between
 * calls. Where the server is expected to hang up, the code looks at the error itself: a timeout
 * throws, and other read errors count as the end.
 */
#include "http_client.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <optional>

namespace quillarby::sidecar::testing {

namespace {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace websocket = beast::websocket;

/// Generous: only a hung server should ever reach it. Every operation below is asynchronous
/// because only those honour the stream's time limits.
constexpr auto kIoTimeout = std::chrono::seconds(20);

/// Starts one asynchronous operation (given the completion handler), runs it to its end and
/// answers its error code.
template <class Initiate> beast::error_code await(net::io_context& io, Initiate&& initiate) {
    beast::error_code result;
    bool done = false;
    // The trailing pack swallows extra results such as a byte count. Asio may copy or move the
    // handler, so it reports through references to the locals above.
    initiate([&](beast::error_code ec, auto&&...) {
        result = ec;
        done = true;
    });
    // Run only until this operation ends: the stream's own timers may stay pending.
    io.restart();
    // An io_context that has run out of work stays stopped and run_one would return 0 at once,
    // hence the restart before each operation.
    while (!done && io.run_one() > 0) {
    }
    return result;
}

template <class Initiate> void await_or_throw(net::io_context& io, Initiate&& initiate) {
    if (const auto ec = await(io, std::forward<Initiate>(initiate))) {
        throw beast::system_error(ec);
    }
}

// The returned stream stays bound to `io`, so callers declare the context first and it is
// destroyed last.
beast::tcp_stream connect(net::io_context& io, std::uint16_t port) {
    beast::tcp_stream stream(io);
    stream.expires_after(kIoTimeout);
    await_or_throw(io, [&](auto handler) {
        stream.async_connect(net::ip::tcp::endpoint(net::ip::address_v4::loopback(), port),
                             handler);
    });
    return stream;
}

std::string join(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) {
        // The separator goes in only once there is text before it: {"a", "b"} becomes "a, b".
        text += (text.empty() ? "" : ", ") + item;
    }
    return text;
}

} // namespace

HttpResponse http_call(std::uint16_t port, http::verb method, const std::string& target,
                       const Headers& headers, const std::string& body) {
    net::io_context io;
    auto stream = connect(io, port);
    HttpRequest request{method, target, 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    for (const auto& [name, value] : headers) {
        // set replaces a field of the same name, so a caller can override Host, and a name given
        // twice keeps its last value.
        request.set(name, value);
    }
    request.body() = body;
    request.prepare_payload();
    // The limit is a point in time, not a duration per operation, so it is renewed before each
    // step.
    stream.expires_after(kIoTimeout);
    await_or_throw(io, [&](auto handler) { http::async_write(stream, request, handler); });
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // An answer with a body over this limit makes the read fail and the call throw.
    parser.body_limit(kMaxBodyBytes);
    stream.expires_after(kIoTimeout);
    await_or_throw(io, [&](auto handler) { http::async_read(stream, buffer, parser, handler); });
    return parser.release();
}

std::string raw_exchange(std::uint16_t port, const std::string& bytes) {
    net::io_context io;
    auto stream = connect(io, port);
    stream.expires_after(kIoTimeout);
    await_or_throw(io,
                   [&](auto handler) { net::async_write(stream, net::buffer(bytes), handler); });
    std::string received;
    char chunk[4096];
    while (true) {
        std::size_t n = 0;
        stream.expires_after(kIoTimeout);
        const auto ec = await(io, [&](auto handler) {
            // await drops the byte count, so this wrapper stores it in `n` before passing the
            // error code on.
            stream.async_read_some(net::buffer(chunk),
                                   [&n, handler](beast::error_code ec, std::size_t count) mutable {
                                       n = count;
                                       handler(ec);
                                   });
        });
        // Appended before the error is looked at, so that bytes already received are kept whatever
        // ended the read.
        received.append(chunk, n);
        if (ec == beast::error::timeout) {
            throw beast::system_error(ec); // the server kept the connection open
        }
        if (ec) {
            return received; // end of stream or reset: the server closed
        }
    }
}

using WsStream = websocket::stream<beast::tcp_stream>;

/// Connects and starts the handshake; the error code of the handshake, with its answer.
beast::error_code ws_handshake(net::io_context& io, WsStream& ws, std::uint16_t port,
                               const std::string& target, const std::vector<std::string>& protocols,
                               websocket::response_type& answer) {
    // The WebSocket layer keeps its own time limits; the deadline that connect left on the TCP
    // stream would otherwise still be running beneath them.
    beast::get_lowest_layer(ws).expires_never();
    // Handshake and idle limits are both kIoTimeout. The false turns off keep-alive pings, so a
    // silent server leads to a timeout.
    websocket::stream_base::timeout limits{kIoTimeout, kIoTimeout, false};
    ws.set_option(limits);
    // Runs while async_handshake builds its request, when `protocols` is still in scope. With no
    // protocols the header is left out altogether.
    ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& request) {
        if (!protocols.empty()) {
            request.set(http::field::sec_websocket_protocol, join(protocols));
        }
    }));
    const std::string host = "127.0.0.1:" + std::to_string(port);
    return await(io, [&](auto handler) { ws.async_handshake(answer, host, target, handler); });
}

WsOutcome ws_session(std::uint16_t port, const std::string& target,
                     const std::vector<std::string>& protocols,
                     const std::vector<std::string>& send, std::size_t expected_replies) {
    net::io_context io;
    WsStream ws(connect(io, port));
    websocket::response_type answer;
    WsOutcome outcome;
    // A failed handshake is a result here, not an exception; selected_protocol and replies then
    // stay empty.
    if (ws_handshake(io, ws, port, target, protocols, answer)) {
        outcome.refusal = std::move(answer);
        return outcome;
    }
    // Empty when the server's answer names no subprotocol.
    outcome.selected_protocol = std::string(answer[http::field::sec_websocket_protocol]);
    for (const auto& frame : send) {
        ws.text(true);
        await_or_throw(io, [&](auto handler) { ws.async_write(net::buffer(frame), handler); });
    }
    // All frames are sent before the first reply is read. A server that sends fewer than
    // `expected_replies` makes a read fail and the call throw.
    for (std::size_t i = 0; i < expected_replies; ++i) {
        beast::flat_buffer buffer;
        await_or_throw(io, [&](auto handler) { ws.async_read(buffer, handler); });
        outcome.replies.push_back(beast::buffers_to_string(buffer.data()));
    }
    // The outcome is already complete, so an error while closing is ignored.
    await(io, [&](auto handler) { ws.async_close(websocket::close_code::normal, handler); });
    return outcome;
}

namespace {

/// Reads and drops frames until the server ends the connection (throws if it does not).
WsEnd read_until_end(net::io_context& io, WsStream& ws) {
    WsEnd end;
    while (true) {
        beast::flat_buffer buffer;
        const auto ec = await(io, [&](auto handler) { ws.async_read(buffer, handler); });
        if (ec == websocket::error::closed) {
            end.close_code = ws.reason().code;
            return end;
        }
        if (ec == beast::error::timeout) {
            throw beast::system_error(ec); // the server kept the stream open
        }
        if (ec) {
            return end;
        }
        // async_read delivers a whole message, so one sent in several fragments counts once.
        ++end.frames;
    }
}

} // namespace

WsEnd ws_until_closed(std::uint16_t port, const std::string& target,
                      const std::vector<std::string>& protocols,
                      const std::vector<std::string>& send) {
    net::io_context io;
    WsStream ws(connect(io, port));
    websocket::response_type answer;
    // Unlike in ws_session, a refused handshake throws, since there is no stream whose end could
    // be observed.
    if (const auto ec = ws_handshake(io, ws, port, target, protocols, answer)) {
        throw beast::system_error(ec);
    }
    for (const auto& frame : send) {
        ws.text(true);
        if (await(io, [&](auto handler) { ws.async_write(net::buffer(frame), handler); })) {
            break; // the server has already ended the connection
        }
    }
    return read_until_end(io, ws);
}

WsEnd ws_unfinished_message(std::uint16_t port, const std::string& target,
                            const std::vector<std::string>& protocols, const std::string& part) {
    net::io_context io;
    WsStream ws(connect(io, port));
    websocket::response_type answer;
    if (const auto ec = ws_handshake(io, ws, port, target, protocols, answer)) {
        throw beast::system_error(ec);
    }
    ws.text(true);
    // The false says that this is not the final fragment, so the server is left waiting for the
    // rest. The error is ignored because the server may hang up during the write; read_until_end
    // then reports the end.
    await(io, [&](auto handler) { ws.async_write_some(false, net::buffer(part), handler); });
    return read_until_end(io, ws);
}

// The stream is declared after the context it uses and so is destroyed before it. It is optional
// because connect can create it only once the context exists.
struct HeldConnection::Impl {
    net::io_context io;
    std::optional<beast::tcp_stream> stream;
};

HeldConnection::HeldConnection(std::uint16_t port, const std::string& bytes, bool read_answer)
    : impl_(std::make_unique<Impl>()) {
    impl_->stream.emplace(connect(impl_->io, port));
    // With no bytes the connection is just opened and left idle. With `read_answer` false,
    // answer_head_ stays empty until finish is called.
    if (bytes.empty()) {
        return;
    }
    if (read_answer) {
        finish(bytes);
        return;
    }
    auto& stream = *impl_->stream;
    stream.expires_after(kIoTimeout);
    await_or_throw(impl_->io,
                   [&](auto handler) { net::async_write(stream, net::buffer(bytes), handler); });
}

const std::string& HeldConnection::finish(const std::string& bytes) {
    auto& stream = *impl_->stream;
    stream.expires_after(kIoTimeout);
    await_or_throw(impl_->io,
                   [&](auto handler) { net::async_write(stream, net::buffer(bytes), handler); });
    std::string received;
    await_or_throw(impl_->io, [&](auto handler) {
        net::async_read_until(stream, net::dynamic_buffer(received), "\r\n\r\n", handler);
    });
    // async_read_until may read beyond the blank line, so the text is cut there: "HTTP/1.1 200
    // OK\r\nA: 1\r\n\r\nhi" leaves "HTTP/1.1 200 OK\r\nA: 1". The returned reference is to the
    // member, which the next finish overwrites.
    answer_head_ = received.substr(0, received.find("\r\n\r\n"));
    return answer_head_;
}

// Takes the request by value because prepare_payload changes it. Unlike http_call it adds no Host
// field, so the caller supplies one if needed.
HttpResponse HeldConnection::call(HttpRequest request) {
    auto& stream = *impl_->stream;
    request.prepare_payload();
    stream.expires_after(kIoTimeout);
    await_or_throw(impl_->io, [&](auto handler) { http::async_write(stream, request, handler); });
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    stream.expires_after(kIoTimeout);
    await_or_throw(impl_->io,
                   [&](auto handler) { http::async_read(stream, buffer, parser, handler); });
    return parser.release();
}

// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
HeldConnection::~HeldConnection() = default;

} // namespace quillarby::sidecar::testing
