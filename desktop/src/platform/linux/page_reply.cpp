#include "page_reply.h"

#include "main_thread.h"

#include <utility>

namespace quillarby::desktop::linux_host {
namespace {

struct PendingAnswer {
    WebKitScriptMessageReply* reply;
    bool ok;
    std::string text;
};

// On the main thread: success values travel as JSON text that the page bridge parses; errors
// reach the page as an Error whose message is the text, which the bridge unwraps.
gboolean deliver(gpointer data) {
    auto* answer = static_cast<PendingAnswer*>(data);
    if (answer->ok) {
        JSCContext* context = jsc_context_new();
        JSCValue* value = jsc_value_new_string(context, answer->text.c_str());
        webkit_script_message_reply_return_value(answer->reply, value);
        g_object_unref(value);
        g_object_unref(context);
    } else {
        webkit_script_message_reply_return_error_message(answer->reply, answer->text.c_str());
    }
    webkit_script_message_reply_unref(answer->reply);
    delete answer;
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
    auto* pending = new PendingAnswer{std::exchange(reply_, nullptr), ok, std::move(text)};
    run_on_main_thread(deliver, pending);
}

} // namespace quillarby::desktop::linux_host
