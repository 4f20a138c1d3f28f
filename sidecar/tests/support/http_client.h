#pragma once
// Blocking HTTP and WebSocket clients for tests, each call on a fresh connection to 127.0.0.1.

#include "http/types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillarby::sidecar::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;

/// One request and its answer.
HttpResponse http_call(std::uint16_t port, http::verb method, const std::string& target,
                       const Headers& headers = {}, const std::string& body = {});

/// Sends raw bytes and answers everything received until the server closes the connection.
std::string raw_exchange(std::uint16_t port, const std::string& bytes);

struct WsOutcome {
    /// Set when the handshake was refused: the server's HTTP answer.
    std::optional<HttpResponse> refusal;
    /// The subprotocol the server selected (when accepted).
    std::string selected_protocol;
    /// Text frames received in answer to `send`, one per frame sent that got an answer.
    std::vector<std::string> replies;
};

/// Opens `target` offering `protocols`; when accepted, sends each of `send` as a text frame and
/// then reads `expected_replies` frames.
WsOutcome ws_session(std::uint16_t port, const std::string& target,
                     const std::vector<std::string>& protocols,
                     const std::vector<std::string>& send = {}, std::size_t expected_replies = 0);

struct WsEnd {
    /// The code of the server's close frame, or 0 when the connection ended without one.
    unsigned close_code = 0;
    /// Frames received before the end.
    std::size_t frames = 0;
};

/// Opens `target` (which must accept), sends each of `send` as a text frame without reading,
/// then reads and drops frames until the server ends the connection (throws if it does not).
WsEnd ws_until_closed(std::uint16_t port, const std::string& target,
                      const std::vector<std::string>& protocols,
                      const std::vector<std::string>& send);

/// Opens `target` (which must accept), sends `part` as the first piece of a text message that
/// never ends, then reads until the server ends the connection (throws if it does not).
WsEnd ws_unfinished_message(std::uint16_t port, const std::string& target,
                            const std::vector<std::string>& protocols, const std::string& part);

/// A connection that stays open while the object lives: sends `bytes` and, when `bytes` is not
/// empty and `read_answer` holds, reads the answer's head (up to the blank line).
class HeldConnection {
public:
    HeldConnection(std::uint16_t port, const std::string& bytes, bool read_answer = true);
    ~HeldConnection();
    const std::string& answer_head() const { return answer_head_; }
    /// Sends more bytes (the rest of a request) and reads the answer's head.
    const std::string& finish(const std::string& bytes);
    /// Sends one more request on this connection and reads its answer.
    HttpResponse call(HttpRequest request);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string answer_head_;
};

} // namespace quillarby::sidecar::testing
