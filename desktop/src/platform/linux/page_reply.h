#pragma once
// The answer channel of one page bridge message. It answers exactly once: with the reply's JSON
// text, or with a plain error text. Answering is safe from any thread (the answer is handed to the
// main loop); a reply dropped unanswered answers with an error so the page's promise never hangs.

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
