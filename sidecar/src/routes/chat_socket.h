#pragma once
// The chat turn stream /ws/chat: every client frame is checked, then handled one after the other
// per connection, so that a "cancel" can stop the turn that is streaming. The turns of all
// connections share a few threads, and the number of open chat connections is bounded: one more
// is refused with 503 before its handshake completes.

#include "routes/route_context.h"

#include <chrono>
#include <cstddef>

namespace quillarby::sidecar {

inline constexpr const char* kChatStreamPath = "/ws/chat";
/// The largest client frame; a bigger one closes the socket (1009, "message too big").
inline constexpr std::size_t kMaxChatFrameBytes = 256u * 1024u;
/// Threads that run the turns of every chat connection.
inline constexpr std::size_t kChatTurnThreads = 4;
/// Chat connections open at once.
inline constexpr std::size_t kMaxChatSockets = 256;
/// The pause between two streamed pieces of a turn.
inline constexpr std::chrono::milliseconds kChatPiecePause{4};

void register_chat_socket(RouteContext& context);

} // namespace quillarby::sidecar
