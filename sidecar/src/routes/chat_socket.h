#pragma once
// The chat turn stream /ws/chat: every client frame is checked, then handled one after the other
// on a worker of the connection, so that a "cancel" can stop the turn that is streaming.

#include "routes/route_context.h"

#include <chrono>
#include <cstddef>

namespace quillarby::sidecar {

inline constexpr const char* kChatStreamPath = "/ws/chat";
/// The largest client frame; a bigger one closes the socket (1009, "message too big").
inline constexpr std::size_t kMaxChatFrameBytes = 256u * 1024u;
/// The pause between two streamed pieces of a turn.
inline constexpr std::chrono::milliseconds kChatPiecePause{4};

void register_chat_socket(RouteContext& context);

} // namespace quillarby::sidecar
