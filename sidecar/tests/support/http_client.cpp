#include "http_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>

namespace quillarby::sidecar::testing {

namespace {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace websocket = beast::websocket;

/// Generous: only a hung server should ever reach it.
constexpr auto kIoTimeout = std::chrono::seconds(20);

beast::tcp_stream connect(net::io_context& io, std::uint16_t port) {
    beast::tcp_stream stream(io);
    stream.expires_after(kIoTimeout);
    stream.connect(net::ip::tcp::endpoint(net::ip::address_v4::loopback(), port));
    return stream;
}

std::string join(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) {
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
        request.set(name, value);
    }
    request.body() = body;
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(kMaxBodyBytes);
    http::read(stream, buffer, parser);
    return parser.release();
}

std::string raw_exchange(std::uint16_t port, const std::string& bytes) {
    net::io_context io;
    auto stream = connect(io, port);
    net::write(stream, net::buffer(bytes));
    std::string received;
    char chunk[4096];
    beast::error_code ec;
    while (true) {
        const std::size_t n = stream.read_some(net::buffer(chunk), ec);
        received.append(chunk, n);
        if (ec) {
            return received; // end of stream or reset: the server closed
        }
    }
}

WsOutcome ws_session(std::uint16_t port, const std::string& target,
                     const std::vector<std::string>& protocols,
                     const std::vector<std::string>& send, std::size_t expected_replies) {
    net::io_context io;
    websocket::stream<beast::tcp_stream> ws(connect(io, port));
    ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& request) {
        if (!protocols.empty()) {
            request.set(http::field::sec_websocket_protocol, join(protocols));
        }
    }));
    websocket::response_type answer;
    beast::error_code ec;
    ws.handshake(answer, "127.0.0.1:" + std::to_string(port), target, ec);
    WsOutcome outcome;
    if (ec) {
        outcome.refusal = std::move(answer);
        return outcome;
    }
    outcome.selected_protocol = std::string(answer[http::field::sec_websocket_protocol]);
    for (const auto& frame : send) {
        ws.text(true);
        ws.write(net::buffer(frame));
    }
    for (std::size_t i = 0; i < expected_replies; ++i) {
        beast::flat_buffer buffer;
        ws.read(buffer);
        outcome.replies.push_back(beast::buffers_to_string(buffer.data()));
    }
    ws.close(websocket::close_code::normal, ec);
    return outcome;
}

} // namespace quillarby::sidecar::testing
