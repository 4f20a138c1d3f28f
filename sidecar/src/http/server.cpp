#include "http/server.h"

#include "http/session.h"

#include <boost/asio/strand.hpp>
#include <iostream>

namespace quillarby::sidecar {

namespace net = boost::asio;

Server::Server(net::io_context& io, const Dispatcher& dispatcher, const WsRegistry& streams)
    : io_(io), acceptor_(net::make_strand(io)), dispatcher_(dispatcher), streams_(streams) {}

std::uint16_t Server::listen() {
    const net::ip::tcp::endpoint endpoint(net::ip::address_v4::loopback(), 0);
    acceptor_.open(endpoint.protocol());
    acceptor_.bind(endpoint);
    acceptor_.listen(net::socket_base::max_listen_connections);
    accept_next();
    return acceptor_.local_endpoint().port();
}

void Server::stop() {
    net::post(acceptor_.get_executor(), [this] {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
    });
}

void Server::accept_next() {
    // Each connection gets its own strand, so its handlers never run at the same time.
    acceptor_.async_accept(
        net::make_strand(io_), [this](boost::system::error_code ec, net::ip::tcp::socket socket) {
            if (ec == net::error::operation_aborted || !acceptor_.is_open()) {
                return;
            }
            if (!ec) {
                start_http_session(std::move(socket), dispatcher_, streams_);
            } else {
                std::cerr << "quillarby-sidecar: accept failed: " << ec.message() << std::endl;
            }
            accept_next();
        });
}

} // namespace quillarby::sidecar
