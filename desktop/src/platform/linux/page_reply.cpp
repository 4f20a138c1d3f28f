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

// The answer on its way to the main thread, with the reference it holds.
struct PendingAnswer {
    std::unique_ptr<WebKitScriptMessageReply, ScriptReplyDeleter> reply;
    bool ok;
    std::string text;
};

// The context of every reply value; main thread only. Never released: the engine's contexts do
// not survive being made and dropped in numbers.
JSCContext* reply_context() {
    static JSCContext* const context = jsc_context_new();
    return context;
}

// On the main thread: success values travel as JSON text that the page bridge parses; errors
// reach the page as an Error whose message is the text, which the bridge unwraps.
gboolean deliver(gpointer data) {
    const std::unique_ptr<PendingAnswer> answer(static_cast<PendingAnswer*>(data));
    if (answer->ok) {
        const auto value = adopt(jsc_value_new_string(reply_context(), answer->text.c_str()));
        webkit_script_message_reply_return_value(answer->reply.get(), value.get());
    } else {
        webkit_script_message_reply_return_error_message(answer->reply.get(), answer->text.c_str());
    }
    return G_SOURCE_REMOVE;
}

} // namespace

PageReply::PageReply(WebKitScriptMessageReply* reply)
    : reply_(webkit_script_message_reply_ref(reply)) {}

PageReply::PageReply(PageReply&& other) noexcept : reply_(std::exchange(other.reply_, nullptr)) {}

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
    auto* pending = new PendingAnswer{std::unique_ptr<WebKitScriptMessageReply, ScriptReplyDeleter>(
                                          std::exchange(reply_, nullptr)),
                                      ok, std::move(text)};
    run_on_main_thread(deliver, pending);
}

} // namespace quillarby::desktop::linux_host
