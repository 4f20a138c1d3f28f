// The server in this process, with handlers that fail, over real sockets.

#include "http/response.h"
#include "http/server.h"
#include "http_client.h"
#include "security/token.h"

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>
#include <thread>

namespace quillarby::sidecar {
namespace {

using testing::http_call;
using testing::ws_session;

class ThrowingStream : public StreamHandler {
public:
    void on_open(std::shared_ptr<StreamChannel> channel) override { channel_ = std::move(channel); }
    void on_message(const nlohmann::json& frame) override {
        if (frame == "throw") {
            throw std::runtime_error("handler bug");
        }
        channel_->send(stream_event("ok", frame));
    }

private:
    std::shared_ptr<StreamChannel> channel_;
};

class SidecarServer : public ::testing::Test {
protected:
    SidecarServer() {
        router_.add(http::verb::get, "/ping", [](const Request&) {
            return json_response({{"pong", true}});
        });
        streams_.add("/ws/throws",
                     [](const Target&) { return std::make_unique<ThrowingStream>(); });
        streams_.add("/ws/broken", [](const Target&) -> std::unique_ptr<StreamHandler> {
            throw std::runtime_error("cannot open");
        });
        port_ = server_.listen();
        thread_ = std::jthread([this] { io_.run(); });
    }
    ~SidecarServer() override {
        server_.stop();
        io_.stop();
    }

    std::vector<std::string> protocols() const {
        return {"quillarby.v1", "quillarby.auth." + base64url_encode(dispatcher_.token())};
    }

    Router router_;
    WsRegistry streams_;
    Dispatcher dispatcher_{"token-1", router_};
    boost::asio::io_context io_;
    Server server_{io_, dispatcher_, streams_};
    std::uint16_t port_ = 0;
    std::jthread thread_;
};

TEST_F(SidecarServer, AFailingStreamHandlerCostsOnlyItsFrame) {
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
    EXPECT_EQ(http_call(port_, http::verb::get, "/ping", {{"Authorization", "Bearer token-1"}})
                  .result_int(),
              200);
}

TEST_F(SidecarServer, KeepsAConnectionAliveAcrossRequests) {
    // Two requests on one connection, as browsers send them.
    const std::string two = "GET /ping HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer token-1\r\n\r\n"
                            "GET /ping HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer token-1\r\n"
                            "Connection: close\r\n\r\n";
    const std::string answers = testing::raw_exchange(port_, two);
    EXPECT_EQ(answers.find("HTTP/1.1 200 OK"), 0u) << answers;
    EXPECT_NE(answers.find("HTTP/1.1 200 OK", 1), std::string::npos) << answers;
}

} // namespace
} // namespace quillarby::sidecar
