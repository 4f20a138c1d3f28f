#pragma once
// Runs update_test_server.py for one test: local HTTPS servers on 127.0.0.1 with a certificate
// authority made for the run, serving the files the test puts in `serve_dir()`.

#include "../fakes.h"
#include "../test_server_process.h"

#include <filesystem>
#include <string>

namespace quillarby::desktop::updater::testing {

class UpdateTestServer {
public:
    UpdateTestServer();
    UpdateTestServer(const UpdateTestServer&) = delete;
    UpdateTestServer& operator=(const UpdateTestServer&) = delete;

    /// https://127.0.0.1:<port of `server`>`path`; `server` is "main", "wrong_host",
    /// "unknown_ca" or "plain" (then http).
    std::string url(const std::string& path, const std::string& server = "main") const;
    std::filesystem::path ca_file() const { return certificates_.path() / "ca.pem"; }
    std::filesystem::path serve_dir() const { return served_.path(); }

private:
    desktop::testing::TempDir certificates_;
    desktop::testing::TempDir served_;
    desktop::testing::TestServerProcess process_;
    nlohmann::json ports_;
};

} // namespace quillarby::desktop::updater::testing
