#pragma once
// The listening socket on 127.0.0.1 and the HTTP connections it accepts. Requests that ask for a
// WebSocket go to the stream registry; all others to the dispatcher.

#include "http/body_budget.h"
#include "http/connection_slots.h"
#include "http/dispatcher.h"
#include "http/server_options.h"
#include "ws/registry.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>

namespace quillarby::sidecar {

class Server {
public:
    Server(boost::asio::io_context& io, const Dispatcher& dispatcher, const WsRegistry& streams,
           ServerLimits limits = {}, ServerLog log = log_to_stderr);

    /// Binds 127.0.0.1 on a free port, starts accepting and answers the port.
    /// Throws boost::system::system_error when the socket cannot be set up.
    std::uint16_t listen();

    /// Stops accepting new connections.
    void stop();

    /// Connections open now.
    std::size_t open_connections() const { return slots_.in_use(); }
    /// Bytes of request bodies held now.
    std::size_t body_bytes_held() const { return bodies_.in_use(); }

private:
    void accept_next();
    void on_accept(boost::system::error_code ec, boost::asio::ip::tcp::socket socket);
    void retry_accept_later(const boost::system::error_code& ec);
    void refuse_busy(boost::asio::ip::tcp::socket socket);

    boost::asio::io_context& io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer retry_timer_;
    const Dispatcher& dispatcher_;
    const WsRegistry& streams_;
    const ServerLimits limits_;
    const ServerLog log_;
    ConnectionSlots slots_;
    BodyBudget bodies_;
    // On the acceptor's strand only: each condition is logged once until it clears.
    std::chrono::milliseconds retry_delay_{0};
    bool accept_failing_ = false;
    bool at_capacity_ = false;
};

} // namespace quillarby::sidecar
