/*
 * Accepts loopback connections and hands each to an HTTP session, or to a 503 refusal when no slot
 * is free. After listen() a single chain keeps itself going: accept_next() leads to on_accept(),
 * which starts the next accept or, after an error, leaves that to the retry timer. The accept and
 * timer handlers share the acceptor's strand, which guards the retry and logging state. They
 * capture this, so the Server must outlive them.
 */
#include "http/server.h"

#include "http/response.h"
#include "http/session.h"

#include <boost/asio/strand.hpp>
#include <iostream>

namespace quillarby::sidecar {

namespace net = boost::asio;

void log_to_stderr(const std::string& line) {
    std::cerr << "quillarby-sidecar: " << line << std::endl;
}

Server::Server(net::io_context& io, const Dispatcher& dispatcher, const WsRegistry& streams,
               ServerLimits limits, ServerLog log)
    : io_(io), acceptor_(net::make_strand(io)), retry_timer_(acceptor_.get_executor()),
      dispatcher_(dispatcher), streams_(streams), limits_(limits), log_(std::move(log)),
      slots_(limits.max_connections), bodies_(limits.body_bytes_at_once) {}

std::uint16_t Server::listen() {
    // Port 0 lets the system choose a free port, which is read back from the acceptor after the
    // bind.
    const net::ip::tcp::endpoint endpoint(net::ip::address_v4::loopback(), 0);
    acceptor_.open(endpoint.protocol());
    acceptor_.bind(endpoint);
    acceptor_.listen(net::socket_base::max_listen_connections);
    accept_next();
    return acceptor_.local_endpoint().port();
}

void Server::stop() {
    // Posting to the strand keeps the close from running alongside an accept or timer handler,
    // whichever thread calls stop().
    net::post(acceptor_.get_executor(), [this] {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        retry_timer_.cancel();
    });
}

void Server::accept_next() {
    // Each connection gets its own strand, so its handlers never run at the same time.
    acceptor_.async_accept(net::make_strand(io_),
                           [this](boost::system::error_code ec, net::ip::tcp::socket socket) {
                               on_accept(ec, std::move(socket));
                           });
}

void Server::on_accept(boost::system::error_code ec, net::ip::tcp::socket socket) {
    // An accept may have succeeded just before stop() closed the acceptor; its handler then sees
    // no error, so the open state is checked too.
    if (ec == net::error::operation_aborted || !acceptor_.is_open()) {
        return;
    }
    if (ec) {
        retry_accept_later(ec);
        return;
    }
    if (accept_failing_) {
        accept_failing_ = false;
        log_("accepting connections again");
    }
    // One success resets the backoff, so the next failure starts again from accept_retry_first.
    retry_delay_ = std::chrono::milliseconds(0);
    if (auto slot = slots_.take()) {
        if (at_capacity_) {
            at_capacity_ = false;
            log_("below the connection limit again");
        }
        start_http_session(std::move(socket), dispatcher_, streams_, limits_, bodies_,
                           std::move(slot));
    } else {
        refuse_busy(std::move(socket));
    }
    accept_next();
}

void Server::retry_accept_later(const boost::system::error_code& ec) {
    // Out of descriptors (or memory) the connection stays queued and accept fails again at
    // once: wait, so the open connections keep the threads and the log stays quiet.
    if (!accept_failing_) {
        accept_failing_ = true;
        log_("cannot accept connections (" + ec.message() + "); retrying until it clears");
    }
    // With a first delay of 10 ms and a maximum of 50, the waits run 10, 20, 40, 50, 50.
    retry_delay_ = retry_delay_.count() == 0 ? limits_.accept_retry_first
                                             : std::min(retry_delay_ * 2, limits_.accept_retry_max);
    retry_timer_.expires_after(retry_delay_);
    retry_timer_.async_wait([this](boost::system::error_code wait_ec) {
        // Cancelling does not recall a timer handler that is already queued, so the acceptor is
        // checked as well.
        if (!wait_ec && acceptor_.is_open()) {
            accept_next();
        }
    });
}

void Server::refuse_busy(net::ip::tcp::socket socket) {
    if (!at_capacity_) {
        at_capacity_ = true;
        log_("connection limit (" + std::to_string(limits_.max_connections) +
             ") reached; refusing new connections until some close");
    }
    HttpResponse busy = error_response(http::status::service_unavailable, "unavailable",
                                       "The sidecar has too many open connections.");
    // No slot goes with this connection, so open_connections() does not count it.
    refuse_http_connection(std::move(socket), dispatcher_, streams_, limits_, bodies_,
                           std::move(busy));
}

} // namespace quillarby::sidecar
