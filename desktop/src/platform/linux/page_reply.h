#pragma once
// The answer channel of one page bridge message. It answers exactly once: with the reply's JSON
// text, or with a plain error text. Answering is safe from any thread (the answer is handed to the
// main loop); a reply dropped unanswered answers with an error so the page's promise never hangs.
// A success value is built in the JavaScript context the message came in (the web view's own),
// which the reply keeps alive until it has answered: a context made per reply and dropped at once
// breaks the engine after a few thousand replies.

#include <string>
#include <webkit2/webkit2.h>

namespace quillarby::desktop::linux_host {

class PageReply {
public:
    /// Takes a reference of `reply` and of `context`, the context of the incoming message value.
    PageReply(WebKitScriptMessageReply* reply, JSCContext* context);
    PageReply(PageReply&& other) noexcept;
    PageReply& operator=(PageReply&&) = delete;
    PageReply(const PageReply&) = delete;
    ~PageReply();

    /// `json` is the reply value as JSON text.
    void succeed(std::string json);
    void fail(std::string error_text);

private:
    void answer(bool ok, std::string text);
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

} // namespace quillarby::desktop::linux_host
