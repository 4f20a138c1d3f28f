// The server in this process, with handlers that fail, over real sockets.

#include "http/response.h"
#include "http/server.h"
#include "http_client.h"
#include "security/token.h"

#include <algorithm>
#include <arpa/inet.h>
#include <boost/asio/io_context.hpp>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace quillarby::sidecar {
namespace {

using testing::http_call;
using testing::ws_session;

// Echoes a frame back inside an "ok" event, except the JSON string "throw", on which it raises.
// The tests use it both to make a handler fail and as a plain echo stream.
class ThrowingStream : public StreamHandler {
public:
    // The channel is kept because on_message() is handed nothing but the frame, and replies have
    // to go out through the channel.
    void on_open(std::shared_ptr<StreamChannel> channel) override { channel_ = std::move(channel); }
    void on_message(const nlohmann::json& frame) override {
        // The comparison is with the parsed value, so a client has to send the word with its JSON
        // quotes, as "\"throw\"" in the test below.
        if (frame == "throw") {
            throw std::runtime_error("handler bug");
        }
        channel_->send(stream_event("ok", frame));
    }

private:
    std::shared_ptr<StreamChannel> channel_;
};

// Runs a real Server on its own thread while the test body plays the client. The order of the
// members matters: server_ is built from io_, dispatcher_ and streams_, and its log callback uses
// log_mutex_ and log_, so they are declared before it. thread_ comes last, so it is destroyed, and
// thereby joined, before anything the running loop still uses.
class SidecarServer : public ::testing::Test {
protected:
    // Limits are passed in because server_ takes them in the initializer list, before a derived
    // fixture's constructor body could change them.
    explicit SidecarServer(ServerLimits limits = {})
        : server_(io_, dispatcher_, streams_, limits, [this](const std::string& line) {
              // A line may arrive on the thread that runs io_ while the test reads log_, so the
              // callback and log_lines() take the same lock.
              const std::lock_guard lock(log_mutex_);
              log_.push_back(line);
          }) {
        // GET alone is registered for this path. The tests that POST to /ping expect a refusal or
        // a close before a handler would be reached.
        router_.add(http::verb::get, "/ping", [](const Request&) {
            return json_response({{"pong", true}});
        });
        streams_.add("/ws/throws",
                     [](const Target&) { return std::make_unique<ThrowingStream>(); });
        // The return type has to be spelled out: a lambda that does nothing but throw would be
        // deduced as returning void and would not fit the registry's factory type.
        streams_.add("/ws/broken", [](const Target&) -> std::unique_ptr<StreamHandler> {
            throw std::runtime_error("cannot open");
        });
        // The port comes back from listen(), and it is stored before the thread starts, so a test
        // body finds it ready to connect to.
        port_ = server_.listen();
        thread_ = std::jthread([this] { io_.run(); });
    }
    // Stopping io_ makes run() return. The join follows in the destructor of thread_, which runs
    // after this body; without the stop, that join could wait without end.
    ~SidecarServer() override {
        server_.stop();
        io_.stop();
    }

    // Hands out a copy made under the lock, so a test can search the lines while the server goes
    // on logging.
    std::vector<std::string> log_lines() {
        const std::lock_guard lock(log_mutex_);
        return log_;
    }

    // A browser's WebSocket cannot set an Authorization header, so the token travels as a second
    // subprotocol beside the protocol name. Base64url keeps it within the characters a subprotocol
    // name may have.
    std::vector<std::string> protocols() const {
        return {"quillarby.v1", "quillarby.auth." + base64url_encode(dispatcher_.token())};
    }

    Router router_;
    WsRegistry streams_;
    // The requests below repeat this token as literal text in "Bearer token-1", so changing it
    // here means changing it there too.
    Dispatcher dispatcher_{"token-1", router_};
    boost::asio::io_context io_;
    std::mutex log_mutex_;
    std::vector<std::string> log_;
    Server server_;
    std::uint16_t port_ = 0;
    std::jthread thread_;
};

TEST_F(SidecarServer, AFailingStreamHandlerCostsOnlyItsFrame) {
    // The first frame makes the handler throw and the second is echoed. A single reply, belonging
    // to the second frame, shows that the failed frame got no answer and that the session outlived
    // it.
    const auto outcome =
        ws_session(port_, "/ws/throws", protocols(), {"\"throw\"", "{\"n\":1}"}, 1);
    ASSERT_FALSE(outcome.refusal);
    ASSERT_EQ(outcome.replies.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(outcome.replies[0]), stream_event("ok", {{"n", 1}}));
}

TEST_F(SidecarServer, AStreamThatCannotOpenIsRefusedWith500) {
    const auto outcome = ws_session(port_, "/ws/broken", protocols());
    ASSERT_TRUE(outcome.refusal);
    EXPECT_EQ(outcome.refusal->result_int(), 500);
    EXPECT_EQ(nlohmann::json::parse(outcome.refusal->body())["error"]["code"], "internal_error");
    // The exception was raised on the server's side, so an ordinary request afterwards checks that
    // the loop is still running.
    EXPECT_EQ(http_call(port_, http::verb::get, "/ping", {{"Authorization", "Bearer token-1"}})
                  .result_int(),
              200);
}

TEST_F(SidecarServer, ClosesAStreamSendingTooDeepAFrameWithBadData) {
    // The brackets are balanced, so this is well-formed JSON and its depth of 100,000 is the sole
    // reason to refuse it. That sets it apart from the cut-off "[1," below. Close code 1007 stands
    // for invalid payload data.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    EXPECT_EQ(testing::ws_until_closed(port_, "/ws/throws", protocols(), {deep}).close_code, 1007u);
    // Malformed frames are only dropped; the stream stays open for the next one.
    const auto outcome = ws_session(port_, "/ws/throws", protocols(), {"[1,", "{\"n\":2}"}, 1);
    ASSERT_EQ(outcome.replies.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(outcome.replies[0]), stream_event("ok", {{"n", 2}}));
}

TEST_F(SidecarServer, KeepsAConnectionAliveAcrossRequests) {
    // Two requests on one connection, as browsers send them.
    const std::string two = "GET /ping HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer token-1\r\n\r\n"
                            "GET /ping HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer token-1\r\n"
                            "Connection: close\r\n\r\n";
    // The second request carries "Connection: close", so the server ends the connection after both
    // answers instead of keeping it open for more.
    const std::string answers = testing::raw_exchange(port_, two);
    EXPECT_EQ(answers.find("HTTP/1.1 200 OK"), 0u) << answers;
    // The search starts at 1 to step past the status line already matched at 0, so a hit has to be
    // the second answer.
    EXPECT_NE(answers.find("HTTP/1.1 200 OK", 1), std::string::npos) << answers;
}

// Cuts an answer down to its status line. Without a line break, find() gives npos and the whole
// text comes back, so an odd or empty answer shows up as it is in the failure message.
std::string head_of(const std::string& answer) {
    return answer.substr(0, answer.find("\r\n"));
}

TEST_F(SidecarServer, RefusesARequestWithoutTheTokenBeforeReadingItsBody) {
    // Half of a large body is sent; the answer must come without the rest.
    const std::string head = "POST /ping HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                             "Content-Length: 33554432\r\n\r\n";
    // The head declares 33554432 bytes, which is 32 MiB, and 64 KiB of them are sent. The
    // connection then stays open, so a server that waited for the whole body would not answer
    // here.
    const testing::HeldConnection unauthenticated(port_, head + std::string(64 * 1024, '['));
    EXPECT_EQ(head_of(unauthenticated.answer_head()), "HTTP/1.1 401 Unauthorized")
        << unauthenticated.answer_head();
    // The unread rest of the body would be taken for the next request, so the connection cannot be
    // used again after this answer.
    EXPECT_NE(unauthenticated.answer_head().find("Connection: close"), std::string::npos);

    // Over the size limit, the token still comes first.
    const std::string oversized = "POST /ping HTTP/1.1\r\nHost: x\r\nContent-Length: 67108865\r\n";
    EXPECT_EQ(head_of(testing::raw_exchange(port_, oversized + "\r\n")),
              "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(
        head_of(testing::raw_exchange(port_, oversized + "Authorization: Bearer token-1\r\n\r\n")),
        "HTTP/1.1 413 Payload Too Large");
}

TEST_F(SidecarServer, AnswersAnOversizedHeaderWith431) {
    // The token is valid and the path exists, so the 71680 bytes of padding are the one thing
    // wrong with this request.
    const std::string request = "GET /ping HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer token-1\r\n"
                                "X-Padding: " +
                                std::string(70 * 1024, 'a') + "\r\n\r\n";
    const std::string answer = testing::raw_exchange(port_, request);
    EXPECT_EQ(head_of(answer), "HTTP/1.1 431 Request Header Fields Too Large") << head_of(answer);
    // Adding 4 steps over the blank line that ends the head. What follows must be the same JSON
    // error shape that the other refusals use.
    const auto body = nlohmann::json::parse(answer.substr(answer.find("\r\n\r\n") + 4));
    EXPECT_EQ(body["error"]["code"], "header_too_large");
    EXPECT_TRUE(body["error"]["message"].is_string());
}

/// A stream that takes frames of at most 1 KiB.
class SmallFrameStream : public StreamHandler {
public:
    // Neither callback has work to do: the test never completes a message, so nothing but the
    // bound below matters.
    void on_open(std::shared_ptr<StreamChannel>) override {}
    void on_message(const nlohmann::json&) override {}
    std::size_t max_frame_bytes() const override { return 1024; }
};

TEST_F(SidecarServer, ClosesAStreamOnceAFramePassesItsBoundWithoutWaitingForTheRest) {
    // The path is registered before a client connects, since the server thread looks paths up in
    // this same registry.
    streams_.add("/ws/small", [](const Target&) { return std::make_unique<SmallFrameStream>(); });
    // The first 64 KiB of a message that never ends: the bound is passed, nothing more is read.
    const auto end = testing::ws_unfinished_message(port_, "/ws/small", protocols(),
                                                    std::string(64 * 1024, 'x'));
    // 1009 is the WebSocket code for a message that is too big. Getting it while the message is
    // unfinished shows that the bound is checked as bytes arrive, not on the assembled message.
    EXPECT_EQ(end.close_code, 1009u);
}

/// Room for two bodies of 400 KiB at once.
class SidecarServerSmallBodyBound : public SidecarServer {
protected:
    // Static because it supplies the argument of the base constructor and so runs before the
    // object exists.
    static ServerLimits small_bound() {
        ServerLimits limits;
        // 1 MiB is 1048576 bytes. Two uploads of 409600 make 819200 and fit; a third would make
        // 1228800 and does not.
        limits.body_bytes_at_once = 1024 * 1024;
        return limits;
    }
    SidecarServerSmallBodyBound() : SidecarServer(small_bound()) {
        // Answers with the number of bytes received, so a test can tell that a body arrived whole.
        router_.add(http::verb::post, "/size", [](const Request& request) {
            return json_response({{"size", request.body().size()}});
        });
    }

    // The caller supplies the header that tells how the body is delimited, a length or chunked
    // coding, and this adds the blank line that ends the head.
    static std::string upload_head(const std::string& framing) {
        return "POST /size HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer token-1\r\n" + framing +
               "\r\n\r\n";
    }
    static std::string upload_head(std::size_t length) {
        return upload_head("Content-Length: " + std::to_string(length));
    }
};

TEST_F(SidecarServerSmallBodyBound, HoldsTheBodiesOfUnfinishedUploadsWithinOneBound) {
    constexpr std::size_t kUpload = 400 * 1024;
    // Two uploads that have sent half their bodies hold room for all of them.
    testing::HeldConnection first(port_, upload_head(kUpload) + std::string(kUpload / 2, 'a'),
                                  false);
    testing::HeldConnection second(port_, upload_head(kUpload) + std::string(kUpload / 2, 'b'),
                                   false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The server takes in the uploads on its own thread, so the count is polled for up to ten
    // seconds. It must reach the full 819200 bytes although half of that was sent, because room is
    // taken by declared length.
    while (server_.body_bytes_held() < 2 * kUpload && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A fatal check, since the refusals below mean nothing unless the room is really taken.
    ASSERT_EQ(server_.body_bytes_held(), 2 * kUpload);
    // A third that does not fit is answered before its body is read; requests without a body are
    // served as ever.
    const testing::HeldConnection third(port_, upload_head(kUpload));
    EXPECT_EQ(head_of(third.answer_head()), "HTTP/1.1 503 Service Unavailable")
        << third.answer_head();
    EXPECT_EQ(http_call(port_, http::verb::get, "/ping", {{"Authorization", "Bearer token-1"}})
                  .result_int(),
              200);
    // A body without a declared length is held as it arrives, and refused once it passes.
    const testing::HeldConnection chunked(port_, upload_head("Transfer-Encoding: chunked") +
                                                     "50000\r\n" + std::string(0x50000, 'c'));
    EXPECT_EQ(head_of(chunked.answer_head()), "HTTP/1.1 503 Service Unavailable")
        << chunked.answer_head();

    // Answered uploads give their room back.
    EXPECT_EQ(head_of(first.finish(std::string(kUpload / 2, 'a'))), "HTTP/1.1 200 OK");
    EXPECT_EQ(head_of(second.finish(std::string(kUpload / 2, 'b'))), "HTTP/1.1 200 OK");
    // Had neither upload given its room back, 819200 + 409600 would pass the bound and this
    // request would be refused like the third one.
    const auto whole = http_call(port_, http::verb::post, "/size",
                                 {{"Authorization", "Bearer token-1"}}, std::string(kUpload, 'd'));
    EXPECT_EQ(whole.result_int(), 200) << whole.body();
    EXPECT_EQ(nlohmann::json::parse(whole.body())["size"], kUpload);
}

// Limits small enough to be reached within a test. They are kept apart from the base fixture so
// that its tests are not cut off by a deadline of 300 ms.
class SidecarServerTightLimits : public SidecarServer {
protected:
    static ServerLimits tight() {
        ServerLimits limits;
        limits.max_connections = 3;
        limits.request_timeout = std::chrono::milliseconds(300);
        limits.stream_queue_frames = 64;
        // With echoes of a little over 64 KiB, four queued frames already pass these 262144 bytes,
        // so the byte bound is met long before the 64-frame bound.
        limits.stream_queue_bytes = 256 * 1024;
        limits.stream_close_grace = std::chrono::milliseconds(300);
        return limits;
    }
    SidecarServerTightLimits() : SidecarServer(tight()) {}

    unsigned ping_status() {
        return http_call(port_, http::verb::get, "/ping", {{"Authorization", "Bearer token-1"}})
            .result_int();
    }
};

TEST_F(SidecarServerTightLimits, EndsARequestThatTakesTooLongToArrive) {
    // An idle connection and one whose head never ends are both closed at the deadline.
    EXPECT_EQ(testing::raw_exchange(port_, ""), "");
    EXPECT_EQ(testing::raw_exchange(port_, "GET /ping HTTP/1.1\r\nHost: x\r\n"), "");
    // Ten bytes are declared and two are sent. With a valid token the request is not refused
    // early, so this shows that the deadline covers the body as well as the head.
    const std::string slow_body = "POST /ping HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer "
                                  "token-1\r\nContent-Length: 10\r\n\r\n{}";
    EXPECT_EQ(testing::raw_exchange(port_, slow_body), "");
}

TEST_F(SidecarServerTightLimits, AnswersConnectionsPastTheLimitWith503) {
    std::vector<std::unique_ptr<testing::HeldConnection>> held;
    // Three matches max_connections above. Nothing is sent on these connections, so a place is
    // counted from the connection itself and not from a request.
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<testing::HeldConnection>(port_, ""));
    }
    const std::string refused = testing::raw_exchange(
        port_, "GET /ping HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer token-1\r\n\r\n");
    EXPECT_EQ(head_of(refused), "HTTP/1.1 503 Service Unavailable") << refused;
    EXPECT_NE(refused.find(R"("code":"unavailable")"), std::string::npos) << refused;

    // Destroying the held connections closes them, which frees their places once the server has
    // seen it.
    held.clear();
    // The places come back as the server notices the closed connections.
    unsigned status = 0;
    // At most 100 tries with pauses of 20 ms, so about two seconds of waiting. A ping may itself
    // be refused while the places are still taken.
    for (int attempt = 0; attempt < 100 && status != 200; ++attempt) {
        status = ping_status();
        if (status != 200) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    EXPECT_EQ(status, 200u);
    const auto log = log_lines();
    // The refused request and any refused pings must not add lines of their own: the log marks the
    // change of state, not each connection turned away.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("limit") != l.npos; }),
              2)
        << "once when reached, once when cleared";
}

TEST_F(SidecarServerTightLimits, ClosesAStreamWhoseClientDoesNotRead) {
    // Every frame is answered with one as large; the client reads nothing until it has sent
    // far more than the socket buffers and the queue hold.
    const std::string frame = "\"" + std::string(64 * 1024, 'x') + "\"";
    // 768 frames of 64 KiB come to about 48 MiB, and the frame is a JSON string so that
    // ThrowingStream accepts and echoes it.
    const std::vector<std::string> flood(768, frame);
    const auto end = testing::ws_until_closed(port_, "/ws/throws", protocols(), flood);
    EXPECT_LT(end.frames, flood.size());
    // 1013 asks the client to try again later. No code at all is accepted too, since a close frame
    // has to pass through the same clogged connection and may not get through.
    EXPECT_TRUE(end.close_code == 0 || end.close_code == 1013) << end.close_code;
    EXPECT_EQ(ping_status(), 200u);
}

/// Lowers this process's open-file limit to a little above its highest descriptor and fills
/// what is left, so that accept fails.
class DescriptorFill {
public:
    DescriptorFill() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        // The limit applies to descriptor numbers, not to how many are open, so it has to be set
        // relative to the highest number in use.
        int highest = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        }
        rlimit lowered = saved_;
        // If the highest descriptor is 20, the limit becomes 52 and numbers up to 51 can still be
        // given out. Just the soft limit is lowered, because an ordinary process could not raise a
        // lowered hard limit again.
        lowered.rlim_cur = static_cast<rlim_t>(highest) + 32;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        while (true) {
            // Each open takes the lowest free number, so the loop also fills the gaps below the
            // highest one and ends when none is left.
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                break;
            }
            fds_.push_back(fd);
        }
    }
    // Doing this in the destructor restores the process even when a fatal assertion leaves the
    // test early; otherwise later tests would run without descriptors.
    ~DescriptorFill() {
        for (const int fd : fds_) {
            ::close(fd);
        }
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    // A copy would close the same descriptors a second time, when their numbers may already belong
    // to something else.
    DescriptorFill(const DescriptorFill&) = delete;
    DescriptorFill& operator=(const DescriptorFill&) = delete;

private:
    rlimit saved_{};
    std::vector<int> fds_;
};

/// A client socket made before the descriptors run out and connected after.
class LateClient {
public:
    LateClient() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // If no answer comes, recv() gives up after 20 seconds and the test fails instead of
        // hanging.
        const timeval timeout{20, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~LateClient() { ::close(fd_); }
    LateClient(const LateClient&) = delete;
    LateClient& operator=(const LateClient&) = delete;

    // Works even while the server cannot accept: the kernel completes the connection in the listen
    // queue and buffers the request until someone accepts it. "Connection: close" lets answer()
    // read up to the end of the stream.
    bool connect_and_ask(std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const std::string ask = "GET /ping HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer "
                                "token-1\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL turns a write to a closed peer into an error return, where SIGPIPE would
        // end the whole test process. A partial send counts as failure.
        return ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
               ::send(fd_, ask.data(), ask.size(), MSG_NOSIGNAL) ==
                   static_cast<ssize_t>(ask.size());
    }

    std::string answer() {
        std::string received;
        char chunk[4096];
        ssize_t n = 0;
        // Stops at 0, when the server has closed, and also at -1 for an error or the timeout,
        // returning whatever had arrived by then.
        while ((n = ::recv(fd_, chunk, sizeof chunk, 0)) > 0) {
            received.append(chunk, static_cast<std::size_t>(n));
        }
        return received;
    }

private:
    int fd_;
};

// User and system time of the whole process, all threads together. The server's loop is included
// because it runs in this process.
double cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST_F(SidecarServer, WaitsOutDescriptorExhaustionAndKeepsServingOpenConnections) {
    testing::HeldConnection open_before(port_, "");
    HttpRequest ping{http::verb::get, "/ping", 11};
    ping.set(http::field::authorization, "Bearer token-1");
    // A completed call proves that the server has accepted this connection; a mere connect could
    // still be waiting in the listen queue. The version 11 means HTTP/1.1, which keeps the
    // connection open for the second ping.
    ASSERT_EQ(open_before.call(ping).result_int(), 200) << "accepted before the fill";
    std::vector<std::unique_ptr<LateClient>> late;
    for (int i = 0; i < 3; ++i) {
        // The sockets have to be created here, because socket() itself would fail once the fill is
        // in place.
        late.push_back(std::make_unique<LateClient>());
    }
    double cpu_used = 0;
    {
        // The inner block bounds the shortage: at its end the descriptors are released, and the
        // waiting clients can be accepted.
        const DescriptorFill fill;
        for (auto& client : late) {
            ASSERT_TRUE(client->connect_and_ask(port_));
        }
        const double cpu_before = cpu_seconds();
        // This thread sleeps for the second being measured, so the CPU time is nearly all the
        // server's. A loop retrying accept without a pause would use close to a full second, far
        // above the 0.3 allowed.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        cpu_used = cpu_seconds() - cpu_before;

        // Serving an accepted connection needs no new descriptor, so it must go on during the
        // shortage.
        EXPECT_EQ(open_before.call(ping).result_int(), 200);
    }
    for (auto& client : late) {
        EXPECT_EQ(head_of(client->answer()), "HTTP/1.1 200 OK");
    }
    EXPECT_LT(cpu_used, 0.3) << "the accept loop spun while descriptors were out";
    const auto log = log_lines();
    // Three clients were waiting and accept could fail many times, yet the log must hold one line
    // for the start and one for the end.
    ASSERT_EQ(log.size(), 2u) << "the condition and its end, once each";
    EXPECT_NE(log[0].find("cannot accept connections"), std::string::npos) << log[0];
    EXPECT_EQ(log[1], "accepting connections again");
}

} // namespace
} // namespace quillarby::sidecar
