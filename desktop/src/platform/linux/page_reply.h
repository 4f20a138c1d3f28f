#pragma once
// The answer channel of one page bridge message. It answers exactly once: with the reply's JSON
// text, or with a plain error text. Answering is safe from any thread (the answer is handed to the
// main loop); a reply dropped unanswered answers with an error so the page's promise never hangs.
// A success value is built in one JavaScript context of the host's own, made once and kept for
// the process's lifetime: a context made per reply and dropped at once breaks the engine after a
// few thousand replies, and the context of the incoming message (the engine's shared one, which
// it drops after a second of disuse) kept past that second broke it at once when released.

#include <string>
#include <webkit2/webkit2.h>

namespace quillarby::desktop::linux_host {

class PageReply {
public:
    /// Takes a reference of `reply`.
    explicit PageReply(WebKitScriptMessageReply* reply);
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
};

} // namespace quillarby::desktop::linux_host
