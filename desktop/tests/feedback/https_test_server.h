#pragma once
// Runs https_test_server.py for one test: a local HTTPS server on 127.0.0.1 with a certificate
// authority made for it, answering every POST with the status the test sets (or never), and
// recording the requests it received.

#include "../fakes.h"
#include "../test_server_process.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quillarby::desktop::feedback::testing {

class HttpsTestServer {
public:
    /// `answer`: see `answer_with`.
    explicit HttpsTestServer(const std::string& answer);
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    /// How the next requests are answered: a status such as "204", or "hang" for never.
    void answer_with(const std::string& answer);
    /// https://127.0.0.1:<port>/feedback
    std::string endpoint() const;
    /// The authority that signed the server's certificate.
    std::filesystem::path ca_file() const { return folder_.path() / "ca.pem"; }
    /// The requests received so far: objects with `method`, `path`, `content_type` and `body`.
    std::vector<nlohmann::json> requests() const;

private:
    desktop::testing::TempDir folder_;
    desktop::testing::TestServerProcess process_;
    int port_ = 0;
};

} // namespace quillarby::desktop::feedback::testing
