#include "page_reply.h"

#include "main_thread.h"

#include <utility>

namespace quillarby::desktop::linux_host {
namespace {

struct PendingAnswer {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    bool ok;
    std::string text;
};

// On the main thread: success values travel as JSON text that the page bridge parses; errors
// reach the page as an Error whose message is the text, which the bridge unwraps.
gboolean deliver(gpointer data) {
    auto* answer = static_cast<PendingAnswer*>(data);
    if (answer->ok) {
        JSCValue* value = jsc_value_new_string(answer->context, answer->text.c_str());
        webkit_script_message_reply_return_value(answer->reply, value);
        g_object_unref(value);
    } else {
        webkit_script_message_reply_return_error_message(answer->reply, answer->text.c_str());
    }
    webkit_script_message_reply_unref(answer->reply);
    g_object_unref(answer->context);
    delete answer;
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
    auto* pending = new PendingAnswer{std::exchange(reply_, nullptr),
                                      std::exchange(context_, nullptr), ok, std::move(text)};
    run_on_main_thread(deliver, pending);
}

} // namespace quillarby::desktop::linux_host
