#include "app/run.h"

#include "app/host_watch.h"
#include "http/dispatcher.h"
#include "http/server.h"
#include "routes/all_routes.h"
#include "security/token.h"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <iostream>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace quillarby::sidecar {

namespace net = boost::asio;

namespace {

/// Threads serving requests; handlers may block on the database or on files.
constexpr unsigned kServiceThreads = 4;

/// Open connections allowed, when the open-file limit leaves room for them.
constexpr std::size_t kMaxConnections = 2048;
/// Descriptors kept for everything but connections (database, event loop, files of handlers).
constexpr rlim_t kReservedDescriptors = 128;

/// Raises the soft open-file limit towards the hard one (as far as the connections need) and
/// answers how many connections fit under it.
std::size_t connection_limit() {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) {
        return 256;
    }
    const rlim_t wanted = kMaxConnections + kReservedDescriptors;
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < wanted) {
        rlimit raised = files;
        raised.rlim_cur =
            files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            files = raised;
        }
    }
    if (files.rlim_cur == RLIM_INFINITY || files.rlim_cur >= wanted) {
        return kMaxConnections;
    }
    return files.rlim_cur > 2 * kReservedDescriptors
               ? static_cast<std::size_t>(files.rlim_cur - kReservedDescriptors)
               : static_cast<std::size_t>(files.rlim_cur / 2);
}

void log(const std::string& text) {
    std::cerr << "quillarby-sidecar: " << text << std::endl;
}

/// Runs the event loop until it is stopped; an exception that escapes a handler is logged and
/// the loop goes on, so one bad request never ends the process.
void serve(net::io_context& io) {
    while (true) {
        try {
            io.run();
            return;
        } catch (const std::exception& error) {
            log(std::string("request handling failed: ") + error.what());
        }
    }
}

} // namespace

std::string ready_line(unsigned port, std::string_view token) {
    return "VX_SIDECAR_READY port=" + std::to_string(port) + " token=" + std::string(token);
}

int run_sidecar(const SidecarConfig& config, std::ostream& ready_out) {
    for (const auto& notice : config.notices) {
        log(notice);
    }
    std::error_code fs_error;
    std::filesystem::create_directories(config.data_dir, fs_error);
    if (fs_error) {
        log("cannot create the data directory " + config.data_dir.string() + ": " +
            fs_error.message());
        return 1;
    }

    const auto migrations = all_migrations();
    std::optional<Store> store;
    try {
        store.emplace(config.data_dir / kDatabaseFileName, migrations);
    } catch (const std::exception& error) {
        log(std::string("cannot open the database: ") + error.what());
        return 1;
    }

    Router router;
    WsRegistry streams;
    RouteContext context{router, streams, *store, config, std::make_shared<WorkPool>()};
    register_all_routes(context);

    const Dispatcher dispatcher(generate_token(), router);
    net::io_context io(kServiceThreads);
    ServerLimits limits;
    limits.max_connections = connection_limit();
    Server server(io, dispatcher, streams, limits);
    std::uint16_t port = 0;
    try {
        port = server.listen();
    } catch (const std::exception& error) {
        log(std::string("cannot listen on 127.0.0.1: ") + error.what());
        return 1;
    }

    const auto stop = [&](const std::string& why) {
        log("stopping: " + why);
        server.stop();
        io.stop();
    };
    net::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code& ec, int signal_number) {
        if (!ec) {
            stop(signal_number == SIGTERM ? "SIGTERM" : "SIGINT");
        }
    });
    std::optional<HostWatch> host_watch;
    if (config.host_pid) {
        host_watch.emplace(io.get_executor(), *config.host_pid, [&] {
            stop("host process " + std::to_string(*config.host_pid) + " is gone");
        });
        host_watch->start();
    }

    log("data directory " + config.data_dir.string() +
        ", listening on 127.0.0.1:" + std::to_string(port) + " (at most " +
        std::to_string(limits.max_connections) + " connections)");
    ready_out << ready_line(port, dispatcher.token()) << '\n' << std::flush;

    std::vector<std::jthread> workers;
    for (unsigned i = 1; i < kServiceThreads; ++i) {
        workers.emplace_back([&io] { serve(io); });
    }
    serve(io);
    workers.clear(); // joins
    for (const auto& stop_family : context.on_stop) {
        stop_family();
    }
    // File work that is running ends before the event loop it answers through goes away.
    context.file_work->shut_down();
    return 0;
}

} // namespace quillarby::sidecar
