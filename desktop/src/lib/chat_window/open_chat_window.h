#pragma once
// The `open_chat_window` command: brings the chat window forward, rebuilding it from its
// configured definition when it does not exist. The dispatcher runs the body as a task; every
// window call goes to the UI thread. One process-wide lock serialises the lookup and creation,
// so calls at the same moment build one window; showing and focusing run after it is released.

#include "app_context.h"
#include "command.h"
#include "host_core.h"
#include "platform.h"
#include "poisonable_mutex.h"

#include <variant>
#include <vector>

namespace quillarby::desktop {

/// The lock that serialises the chat window's lookup and creation. It holds no data; a thread
/// that fails while holding it poisons it.
using ChatWindowLock = PoisonableMutex<std::monostate>;

/// The one lock of the process, created on first use.
ChatWindowLock& chat_window_lock();

inline constexpr std::string_view kChatWindowLabel = "chat";

struct ChatWindowServices {
    WindowRegistry& windows;
    EventLoop& loop;
    /// The configured window definitions; the one labelled "chat" is used.
    const std::vector<WindowDefinition>& definitions;
    ChatWindowLock& lock;
};

/// The command's work, on a thread other than the UI thread: null, or the error text.
CommandResult open_chat_window(const ChatWindowServices& services);

/// Installs the body on the core with the process-wide lock; call before the event loop starts.
void register_open_chat_window_command(HostCore& core);

} // namespace quillarby::desktop
