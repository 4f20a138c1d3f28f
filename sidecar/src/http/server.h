#pragma once
// The listening socket on 127.0.0.1 and the HTTP connections it accepts. Requests that ask for a
// WebSocket go to the stream registry; all others to the dispatcher.

#include "http/dispatcher.h"
#include "ws/registry.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>

namespace quillarby::sidecar {

class Server {
public:
    Server(boost::asio::io_context& io, const Dispatcher& dispatcher, const WsRegistry& streams);

    /// Binds 127.0.0.1 on a free port, starts accepting and answers the port.
    /// Throws boost::system::system_error when the socket cannot be set up.
    std::uint16_t listen();

    /// Stops accepting new connections.
    void stop();

private:
    void accept_next();

    boost::asio::io_context& io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    const Dispatcher& dispatcher_;
    const WsRegistry& streams_;
};

} // namespace quillarby::sidecar
