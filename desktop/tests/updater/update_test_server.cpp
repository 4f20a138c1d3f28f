/*
 * Starts the Python test server as a child process and builds its addresses from the ports it
 * prints as JSON on its first line.
 */
#include "update_test_server.h"

#include <stdexcept>

namespace quillarby::desktop::updater::testing {

UpdateTestServer::UpdateTestServer()
    : process_({QUILLARBY_PYTHON, QUILLARBY_UPDATE_TEST_SERVER, QUILLARBY_OPENSSL,
                certificates_.path().string(), served_.path().string()},
               false) {
    const auto& line = process_.first_line();
    // The `false` turns bad JSON into a discarded value instead of an exception, so the process is
    // stopped before the error is thrown.
    ports_ = nlohmann::json::parse(line, nullptr, false);
    if (!ports_.is_object() || !ports_.contains("main")) {
        process_.stop();
        throw std::runtime_error("the update test server did not start: '" + line + "'");
    }
}

std::string UpdateTestServer::url(const std::string& path, const std::string& server) const {
    const std::string scheme = server == "plain" ? "http" : "https";
    return scheme + "://127.0.0.1:" + std::to_string(ports_.at(server).get<int>()) + path;
}

} // namespace quillarby::desktop::updater::testing
