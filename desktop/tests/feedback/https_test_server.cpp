/*
 * Starts the Python server as a child process and exchanges data with it through a temporary
 * folder. The file `answer` tells it how to reply, and `requests.jsonl` brings back what it
 * received. The port comes from the first line the process prints.
 */
#include "https_test_server.h"

#include <fstream>
#include <stdexcept>

namespace quillarby::desktop::feedback::testing {

namespace {

// Writes the first answer before the server starts, so that no request comes before it.
std::vector<std::string> arguments_with_answer(const std::filesystem::path& folder,
                                               const std::string& answer) {
    std::ofstream(folder / "answer", std::ios::trunc) << answer;
    return {QUILLARBY_PYTHON, QUILLARBY_HTTPS_TEST_SERVER, QUILLARBY_OPENSSL, folder.string()};
}

} // namespace

// `folder_` is declared before `process_`, so the folder exists when the answer is written and is
// removed only after the process member is destroyed.
HttpsTestServer::HttpsTestServer(const std::string& answer)
    : process_(arguments_with_answer(folder_.path(), answer), true) {
    const auto& line = process_.first_line();
    if (!line.starts_with("port ")) {
        process_.stop();
        throw std::runtime_error("the HTTPS test server did not start: '" + line + "'");
    }
    // Skips the five characters of "port ", so "port 40123" gives 40123.
    port_ = std::stoi(line.substr(5));
}

void HttpsTestServer::answer_with(const std::string& answer) {
    std::ofstream(folder_.path() / "answer", std::ios::trunc) << answer;
}

std::string HttpsTestServer::endpoint() const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/feedback";
}

std::vector<nlohmann::json> HttpsTestServer::requests() const {
    std::vector<nlohmann::json> received;
    // Before the file exists the loop reads nothing and the result is empty.
    std::ifstream records(folder_.path() / "requests.jsonl");
    for (std::string line; std::getline(records, line);) {
        received.push_back(nlohmann::json::parse(line));
    }
    return received;
}

} // namespace quillarby::desktop::feedback::testing
