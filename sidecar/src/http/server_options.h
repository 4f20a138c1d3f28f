#pragma once
// The bounds every connection of the local API lives within, and where the server reports
// trouble. Any local process can connect, so nothing here grows with what a client sends.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace quillarby::sidecar {

struct ServerLimits {
    /// Open connections (HTTP and WebSocket together); more are answered 503 and closed.
    std::size_t max_connections = 2048;
    /// How long one request may take to arrive, head and body, counted from when the server
    /// starts waiting for it (an idle keep-alive connection waits within this too).
    std::chrono::milliseconds request_timeout = std::chrono::seconds(60);
    /// Request bodies held in memory at once, over all connections (each until its request is
    /// answered): a body that does not fit is answered 503 before it is read. Room for the
    /// largest body a request may have (kMaxBodyBytes) and more.
    std::size_t body_bytes_at_once = 128u * 1024u * 1024u;
    /// Frames a WebSocket client has not taken yet: past either bound the stream is closed
    /// (1013), and dropped outright when the client reads nothing for `stream_close_grace`.
    std::size_t stream_queue_frames = 4096;
    std::size_t stream_queue_bytes = 8u * 1024u * 1024u;
    std::chrono::milliseconds stream_close_grace = std::chrono::seconds(5);
    /// The pause after a failed accept (descriptors exhausted, …), doubling up to the maximum.
    std::chrono::milliseconds accept_retry_first = std::chrono::milliseconds(50);
    std::chrono::milliseconds accept_retry_max = std::chrono::seconds(1);
};

/// One line for the diagnostics (standard error by default).
using ServerLog = std::function<void(const std::string& line)>;

/// Writes "quillarby-sidecar: <line>" to standard error.
void log_to_stderr(const std::string& line);

} // namespace quillarby::sidecar
