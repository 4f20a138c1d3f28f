// The WinHTTP clients against real local HTTPS servers (run beside wine by
// with_update_test_server.sh): the test's authority is trusted through the machine's root store
// of the private wine prefix for the length of the test, and the clients' own certificate checks
// stay as they ship. The servers are reached as "localhost", the name their certificates carry:
// wine checks a certificate against host names, not against addresses.

#include "local_https_servers.h"
#include "utf16_text.h"
#include "winhttp_https_client.h"
#include "winhttp_update_transport.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <windows.h>

namespace quillarby::desktop::windows_host {
namespace {

using namespace std::chrono_literals;

using testing::file_text;
using testing::TrustedAuthority;
using testing::variable;

class RecordingReceiver final : public updater::BodyReceiver {
public:
    Result<> on_start(std::optional<std::uint64_t> length) override {
        ++starts;
        announced = length;
        return {};
    }
    Result<> on_bytes(std::string_view bytes) override {
        body.append(bytes);
        return {};
    }
    int starts = 0;
    std::optional<std::uint64_t> announced;
    std::string body;
};

class WinHttpEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(variable("QUILLARBY_TEST_SERVER_PORTS").empty())
            << "run through with_update_test_server.sh";
        ports_ = nlohmann::json::parse(variable("QUILLARBY_TEST_SERVER_PORTS"));
        package_ = file_text(variable("QUILLARBY_TEST_SERVE_DIR") + "/package.sh");
        ASSERT_FALSE(package_.empty());
        authority_ = std::make_unique<TrustedAuthority>(variable("QUILLARBY_TEST_CA"));
        ASSERT_TRUE(authority_->trusted());
    }
    std::string url(const std::string& server, const std::string& path) const {
        return "https://localhost:" + std::to_string(ports_.at(server).get<int>()) + path;
    }

    nlohmann::json ports_;
    std::string package_;
    std::unique_ptr<TrustedAuthority> authority_;
};

TEST_F(WinHttpEndToEnd, TheTransportReadsWholeBodiesOverVerifiedConnections) {
    struct Case {
        std::string path;
        bool announced;
    };
    const Case cases[] = {
        {"/package.sh", true},
        {"/chunked/package.sh", false},
        {"/redirect/3/package.sh", true},
    };
    const auto transport = make_winhttp_update_transport();
    for (const auto& [path, announced] : cases) {
        RecordingReceiver receiver;
        const auto fetched = transport->fetch(url("main", path), 20s, receiver);
        ASSERT_TRUE(fetched) << path << ": " << fetched.error();
        EXPECT_EQ(receiver.starts, 1) << path;
        EXPECT_EQ(receiver.body, package_) << path;
        EXPECT_EQ(receiver.announced.has_value(), announced) << path;
    }
}

TEST_F(WinHttpEndToEnd, TheTransportRefusesWhatItMustNotTrust) {
    struct Case {
        std::string name;
        std::string server;
        std::string path;
        std::string error_start;
    };
    const Case cases[] = {
        {"a bad status", "main", "/status/404", "The server answered with status 404."},
        // Refused either as the redirect's own status or as a failed redirect, as the system's
        // WinHTTP decides.
        {"a redirect to http", "main", "/redirect-http/package.sh", ""},
        {"too many redirects", "main", "/redirect/9/package.sh", ""},
        {"cut short", "main", "/short/package.sh", ""},
        {"an unknown authority", "unknown_ca", "/package.sh", "Unable to send the request: "},
        {"a certificate for another host", "wrong_host", "/package.sh",
         "Unable to send the request: "},
    };
    const auto transport = make_winhttp_update_transport();
    for (const auto& [name, server, path, error_start] : cases) {
        RecordingReceiver receiver;
        const auto fetched = transport->fetch(url(server, path), 20s, receiver);
        ASSERT_FALSE(fetched) << name;
        EXPECT_TRUE(fetched.error().starts_with(error_start)) << name << ": " << fetched.error();
        EXPECT_NE(receiver.body, package_) << name;
    }
}

TEST_F(WinHttpEndToEnd, TheFeedbackClientGetsTheStatusOnlyFromAVerifiedServer) {
    const auto client = winhttp_https_client_factory()();
    // These servers take GET only: a POST that arrives is answered 501 without its body being
    // read, so the POST carries none (an unread body would end in a reset connection).
    const auto verified = client->post(url("main", "/feedback"), "", "application/json", 20s);
    EXPECT_EQ(verified.status, 501L) << verified.error;
    for (const std::string server : {"unknown_ca", "wrong_host"}) {
        const auto refused = client->post(url(server, "/feedback"), "{}", "application/json", 20s);
        EXPECT_FALSE(refused.status) << server;
        EXPECT_TRUE(refused.error.starts_with("Unable to send the request: "))
            << server << ": " << refused.error;
    }
}

} // namespace
} // namespace quillarby::desktop::windows_host
