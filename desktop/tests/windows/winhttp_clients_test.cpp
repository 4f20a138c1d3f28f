// The WinHTTP clients of the feedback command and the updater: what they refuse before any
// connection, and how a failed connection and a spent deadline reach the caller. Local sockets of
// the test stand in for servers.

#include "https_address.h"
#include "win32_error_text.h"
#include "winhttp_exchange.h"
#include "winhttp_https_client.h"
#include "winhttp_update_transport.h"

#include <gtest/gtest.h>
#include <winsock2.h>

namespace quillarby::desktop::windows_host {
namespace {

using namespace std::chrono_literals;

// Accepts whatever a transport hands over, so a fetch can fail only for the transport's own
// reasons; `starts` staying 0 shows that no response was ever begun.
class RecordingReceiver final : public updater::BodyReceiver {
public:
    Result<> on_start(std::optional<std::uint64_t>) override {
        ++starts;
        return {};
    }
    Result<> on_bytes(std::string_view bytes) override {
        body.append(bytes);
        return {};
    }
    int starts = 0;
    std::string body;
};

/// A TCP socket on 127.0.0.1 at a free port: bound only (connections are refused), or also
/// listening (connections are taken into the backlog and never answered).
class LocalSocket {
public:
    // Leaves `port_` at 0 when any step fails, which is why the tests assert on `port()` first. A
    // failed WSAStartup needs no branch here, since the `socket` call then fails as well.
    explicit LocalSocket(bool listening) {
        WSADATA data{};
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof(address);
        // The zeroed `sin_port` asks the system for a free port, so `getsockname` has to follow
        // `bind` to learn which one was given. `listen` runs only for the listening kind; without
        // it the port stays taken but refuses connections.
        if (socket_ == INVALID_SOCKET ||
            ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            (listening && ::listen(socket_, 4) != 0)) {
            return;
        }
        port_ = ntohs(address.sin_port);
    }
    // The socket is closed before Winsock is released, and WSACleanup balances only a WSAStartup
    // that succeeded.
    ~LocalSocket() {
        if (socket_ != INVALID_SOCKET) {
            closesocket(socket_);
        }
        if (started_) {
            WSACleanup();
        }
    }
    // A copy would close the same socket and call WSACleanup a second time.
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;

    /// True when a connection waits in the listening socket's backlog.
    bool has_pending_connection() const {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket_, &readable);
        // A zero timeout makes `select` poll instead of wait. A listening socket counts as
        // readable once a connection can be accepted; Winsock ignores the first argument.
        timeval now{0, 0};
        return ::select(0, &readable, nullptr, nullptr, &now) == 1;
    }
    /// 0 when the socket could not be made.
    int port() const { return port_; }
    // `path` must bring its own leading slash. The scheme is https although the socket speaks no
    // TLS, because the clients refuse other schemes before connecting.
    std::string url(std::string_view path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }

private:
    bool started_ = false;
    SOCKET socket_ = INVALID_SOCKET;
    int port_ = 0;
};

bool ends_with_code(const std::string& text, int code) {
    return text.ends_with(" (os error " + std::to_string(code) + ")");
}

TEST(WinHttpClients, RefuseAnAddressThatIsNotHttpsWithoutConnecting) {
    const auto client = winhttp_https_client_factory()();
    ASSERT_NE(client, nullptr);
    const auto transport = make_winhttp_update_transport();
    for (const std::string url : {"http://127.0.0.1:9/feedback", "file:///C:/windows/win.ini",
                                  "https://127.0.0.1/a b", "not an address"}) {
        // Comparing with the parser's own error shows that both clients pass its text on
        // unchanged, whether the scheme, a space in the path or the whole text is wrong.
        const auto posted = client->post(url, "{}", "application/json", 5s);
        EXPECT_FALSE(posted.status) << url;
        EXPECT_EQ(posted.error, parse_https_address(url).error()) << url;

        RecordingReceiver receiver;
        const auto fetched = transport->fetch(url, 5s, receiver);
        ASSERT_FALSE(fetched) << url;
        EXPECT_EQ(fetched.error(), parse_https_address(url).error()) << url;
        EXPECT_EQ(receiver.starts, 0) << url;
    }
}

TEST(WinHttpClients, AConnectionThatIsRefusedFailsWithWinHttpsReason) {
    // Holding the port bound keeps other programs from listening on it while the test expects a
    // refusal.
    const LocalSocket closed(false);
    ASSERT_NE(closed.port(), 0);
    const auto posted = winhttp_https_client_factory()()->post(closed.url("/feedback"), "{}",
                                                               "application/json", 10s);
    EXPECT_FALSE(posted.status);
    EXPECT_TRUE(posted.error.starts_with("Unable to send the request: ")) << posted.error;
    // The code tells a refusal (12029) from a spent deadline (12002), so the 10 s must be long
    // enough for the refusal to come first.
    EXPECT_TRUE(ends_with_code(posted.error, ERROR_WINHTTP_CANNOT_CONNECT)) << posted.error;

    RecordingReceiver receiver;
    const auto fetched =
        make_winhttp_update_transport()->fetch(closed.url("/m.json"), 10s, receiver);
    ASSERT_FALSE(fetched);
    EXPECT_TRUE(ends_with_code(fetched.error(), ERROR_WINHTTP_CANNOT_CONNECT)) << fetched.error();
    EXPECT_EQ(receiver.starts, 0);
}

TEST(WinHttpClients, ASpentDeadlineFailsAsATimeOutWithoutConnecting) {
    // It has to listen: an attempted connection would then succeed and stay visible in the
    // backlog.
    const LocalSocket server(true);
    ASSERT_NE(server.port(), 0);
    const std::string timed_out = winhttp_error_text(ERROR_WINHTTP_TIMEOUT);
    const auto posted = winhttp_https_client_factory()()->post(server.url("/feedback"), "{}",
                                                               "application/json", 0ms);
    EXPECT_FALSE(posted.status);
    EXPECT_EQ(posted.error, timed_out);

    RecordingReceiver receiver;
    const auto fetched =
        make_winhttp_update_transport()->fetch(server.url("/m.json"), 0ms, receiver);
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error(), timed_out);
    EXPECT_EQ(receiver.starts, 0);
    // Checked after both calls, so one look covers both clients; nothing here accepts connections,
    // so one that was made would still be waiting.
    EXPECT_FALSE(server.has_pending_connection());
}

TEST(WinHttpClients, ErrorTextsCarryWinHttpsMessageAndTheCode) {
    for (const DWORD code : {DWORD{ERROR_WINHTTP_TIMEOUT}, DWORD{ERROR_WINHTTP_CANNOT_CONNECT},
                             DWORD{ERROR_WINHTTP_SECURE_FAILURE}}) {
        const std::string text = winhttp_error_text(code);
        EXPECT_TRUE(ends_with_code(text, static_cast<int>(code))) << text;
        // System message texts usually end in a line break, which must be gone before the code is
        // appended.
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    }
    // Code 2 lies outside WinHTTP's own range, which starts at 12000, so the general Win32 text is
    // expected.
    EXPECT_EQ(winhttp_error_text(ERROR_FILE_NOT_FOUND), win32_error_text(ERROR_FILE_NOT_FOUND));
}

} // namespace
} // namespace quillarby::desktop::windows_host
