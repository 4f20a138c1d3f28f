/*
 * Opens the chat window in two separate trips to the UI thread: the first finds or builds it, the
 * second shows, restores and focuses it. The calling thread holds the window lock across the whole
 * first trip and has let it go before the second, so the second looks the window up again instead
 * of receiving a pointer. A failed step comes back as text that already names the step, and
 * exceptions out of either trip are turned into text of the same form. Success is a JSON null.
 */
#include "chat_window/open_chat_window.h"

#include "chat_window/ui_thread_call.h"

#include <algorithm>
#include <exception>
#include <string>

namespace quillarby::desktop {
namespace {

constexpr std::string_view kLockUnavailable =
    "Unable to open Quillarby Chat: window lock unavailable.";
constexpr std::string_view kConfigurationUnavailable =
    "Quillarby Chat window configuration is unavailable.";

std::string with_reason(std::string_view prefix, std::string_view reason) {
    std::string text(prefix);
    text += reason;
    return text;
}

const WindowDefinition* chat_definition(const std::vector<WindowDefinition>& definitions) {
    // Compares only the label, and the first match wins if two definitions share it. The returned
    // pointer refers into the caller's vector, so it holds only while that vector is alive and
    // unchanged.
    const auto found = std::ranges::find(definitions, kChatWindowLabel, &WindowDefinition::label);
    return found == definitions.end() ? nullptr : &*found;
}

// On the UI thread: the existing window, else one built from its definition.
Result<> find_or_build(WindowRegistry& windows, const std::vector<WindowDefinition>& definitions) {
    // An existing window counts as success whatever its state; hidden or minimized windows are
    // dealt with later by `bring_forward`.
    if (windows.find_window(kChatWindowLabel) != nullptr) {
        return {};
    }
    const auto* definition = chat_definition(definitions);
    if (definition == nullptr) {
        return failure(std::string(kConfigurationUnavailable));
    }
    if (auto created = windows.create_window(*definition); !created) {
        return failure(with_reason("Unable to create Quillarby Chat: ", created.error()));
    }
    return {};
}

// Holds the lock from before the lookup until the window exists or could not be built. A failure
// that leaves by an exception poisons the lock.
Result<> ensure_chat_window(const ChatWindowServices& services) {
    auto guard = services.lock.lock();
    if (!guard) {
        return failure(std::string(kLockUnavailable));
    }
    // This thread blocks here until the UI thread answers, so `guard` covers both lookup and
    // creation, and capturing `services` by reference is enough.
    return call_on_ui_thread(services.loop, [&services] {
        return find_or_build(services.windows, services.definitions);
    });
}

// On the UI thread: show, restore when minimized, focus; the first failing step answers.
Result<> bring_forward(WindowRegistry& windows) {
    // Looked up afresh because the lock is free again by now and the window may have closed
    // between the two trips.
    HostWindow* window = windows.find_window(kChatWindowLabel);
    if (window == nullptr) {
        return failure("Unable to show Quillarby Chat: the window no longer exists");
    }
    if (auto shown = window->show(); !shown) {
        return failure(with_reason("Unable to show Quillarby Chat: ", shown.error()));
    }
    // Two different questions follow: `!minimized` means the state could not be read, `*minimized`
    // is the state itself. A window that reads false skips the restore and goes straight to the
    // focus step.
    const auto minimized = window->is_minimized();
    if (!minimized) {
        return failure("Unable to inspect Quillarby Chat: the minimized state cannot be read");
    }
    if (*minimized) {
        if (auto restored = window->unminimize(); !restored) {
            return failure(with_reason("Unable to restore Quillarby Chat: ", restored.error()));
        }
    }
    if (auto focused = window->set_focus(); !focused) {
        return failure(with_reason("Unable to focus Quillarby Chat: ", focused.error()));
    }
    return {};
}

} // namespace

ChatWindowLock& chat_window_lock() {
    // The language initialises a local static once, even when several threads make the first call
    // together.
    static ChatWindowLock lock;
    return lock;
}

CommandResult open_chat_window(const ChatWindowServices& services) {
    Result<> ready;
    try {
        ready = ensure_chat_window(services);
    } catch (const std::exception& error) {
        // Reached when the work itself threw, or with `std::future_error` when the event loop
        // dropped it unrun.
        return failure(with_reason("Unable to create Quillarby Chat: ", error.what()));
    }
    if (!ready) {
        // Passed on without a prefix, since the inner functions have already put one in front.
        return failure(ready.error());
    }
    Result<> forward;
    try {
        forward = call_on_ui_thread(services.loop,
                                    [&services] { return bring_forward(services.windows); });
    } catch (const std::exception& error) {
        return failure(with_reason("Unable to show Quillarby Chat: ", error.what()));
    }
    if (!forward) {
        return failure(forward.error());
    }
    return nullptr;
}

void register_open_chat_window_command(HostCore& core) {
    // The body copies this bundle of references, not the objects behind them, so the registry, the
    // loop and the configured definitions must outlive the registered command.
    ChatWindowServices services{core.services().windows, core.services().loop,
                                core.context().config.windows, chat_window_lock()};
    core.register_command_body<NoArguments>(
        "open_chat_window",
        [services](const CommandCaller&, NoArguments) { return open_chat_window(services); });
}

} // namespace quillarby::desktop
