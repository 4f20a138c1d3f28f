#pragma once
// The framing of the page bridge over a web view whose page-to-host channel is one-way: the
// page posts {"id": call id, "message": bridge message text} and the host posts back
// {"id": call id, "ok": true, "reply": reply text} or {"id": call id, "ok": false, "error":
// error text}. Decoded here, apart from any platform; the sender's origin and frame, as the
// web view reports them, decide before anything else whether the call may go on.

#include "command.h"
#include "page_bridge/page_message.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace quillarby::desktop {

/// Where a web message came from, as the web view reports it.
struct WebMessageSender {
    /// The address of the document that posted the message.
    std::string source_uri;
    /// False for a message posted by a frame inside the page.
    bool top_frame = true;
};

/// The largest call id: the page counts in JavaScript numbers, exact up to 2^53 - 1.
inline constexpr std::uint64_t kMaxWebMessageCallId = (std::uint64_t{1} << 53) - 1;

/// A call to hand to the core, from a local page's top frame.
struct WebMessageCall {
    std::uint64_t call_id;
    PageCall call;
};

/// A framed message that is answered with an error and goes no further.
struct WebMessageRefusal {
    std::uint64_t call_id;
    std::string error;
};

/// A message without a call id to answer: it is dropped. The reason is for the log.
struct WebMessageDropped {
    std::string reason;
};

using WebMessageOutcome = std::variant<WebMessageCall, WebMessageRefusal, WebMessageDropped>;

/// Decides what becomes of one web message `text` from `sender`: dropped when it is not JSON
/// or carries no valid call id; refused when it comes from another origin or a subframe
/// (before its command is read), or when its bridge message does not decode; else the call.
WebMessageOutcome read_web_message(std::string_view text, const WebMessageSender& sender);

/// The reply frame, as JSON text, for the call `call_id` and its answer.
std::string web_message_reply(std::uint64_t call_id, const CommandOutcome& outcome);

/// The refusal text for a message from a page outside the program or from a subframe.
inline constexpr std::string_view kForeignSenderRefusal =
    "Host calls are allowed only from the program's own pages";

} // namespace quillarby::desktop
