#include "page_reply.h"

#include "glib_handles.h"
#include "main_thread.h"

#include <memory>
#include <utility>

namespace quillarby::desktop::linux_host {
namespace {

struct ScriptReplyDeleter {
    void operator()(WebKitScriptMessageReply* reply) const {
        webkit_script_message_reply_unref(reply);
    }
};

// The answer on its way to the main thread, with the references it holds.
struct PendingAnswer {
    std::unique_ptr<WebKitScriptMessageReply, ScriptReplyDeleter> reply;
    GObjectRef<JSCContext> context;
    bool ok;
    std::string text;
};

// On the main thread: success values travel as JSON text that the page bridge parses; errors
// reach the page as an Error whose message is the text, which the bridge unwraps.
gboolean deliver(gpointer data) {
    const std::unique_ptr<PendingAnswer> answer(static_cast<PendingAnswer*>(data));
    if (answer->ok) {
        const auto value = adopt(jsc_value_new_string(answer->context.get(), answer->text.c_str()));
        webkit_script_message_reply_return_value(answer->reply.get(), value.get());
    } else {
        webkit_script_message_reply_return_error_message(answer->reply.get(), answer->text.c_str());
    }
    return G_SOURCE_REMOVE;
}

} // namespace

PageReply::PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(static_cast<JSCContext*>(g_object_ref(context))) {}

PageReply::PageReply(PageReply&& other) noexcept
    : reply_(std::exchange(other.reply_, nullptr)),
      context_(std::exchange(other.context_, nullptr)) {}

PageReply::~PageReply() {
    if (reply_ != nullptr) {
        answer(false, "The host ended the command without a reply");
    }
}

void PageReply::succeed(std::string json) {
    answer(true, std::move(json));
}

void PageReply::fail(std::string error_text) {
    answer(false, std::move(error_text));
}

void PageReply::answer(bool ok, std::string text) {
    if (reply_ == nullptr) {
        return;
    }
    // The context is released with the reply, on the main thread.
    auto* pending = new PendingAnswer{std::unique_ptr<WebKitScriptMessageReply, ScriptReplyDeleter>(
                                          std::exchange(reply_, nullptr)),
                                      adopt(std::exchange(context_, nullptr)), ok, std::move(text)};
    run_on_main_thread(deliver, pending);
}

} // namespace quillarby::desktop::linux_host
