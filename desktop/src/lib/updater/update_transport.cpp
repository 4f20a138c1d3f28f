/*
 * Collects a reply body in memory for `fetch_text`, refusing it as soon as its announced or actual
 * size passes the limit.
 */
#include "update_transport.h"

namespace quillarby::desktop::updater {
namespace {

class TextReceiver final : public BodyReceiver {
public:
    explicit TextReceiver(std::size_t limit) : limit_(limit) {}
    // An announced length only allows an early refusal; `on_bytes` enforces the limit whatever was
    // announced.
    Result<> on_start(std::optional<std::uint64_t> content_length) override {
        if (content_length && *content_length > limit_) {
            return too_large();
        }
        return {};
    }
    Result<> on_bytes(std::string_view bytes) override {
        // Subtracting cannot wrap, since the text held never exceeds the limit. With a limit of 10
        // and 8 bytes held, 2 more fit and 3 are refused before being appended.
        if (bytes.size() > limit_ - text_.size()) {
            return too_large();
        }
        text_.append(bytes);
        return {};
    }
    std::string take() { return std::move(text_); }

private:
    Result<> too_large() const {
        return failure("The reply is larger than " + std::to_string(limit_) + " bytes.");
    }
    std::size_t limit_;
    std::string text_;
};

} // namespace

Result<std::string> fetch_text(UpdateTransport& transport, const std::string& url,
                               std::size_t limit, std::chrono::milliseconds timeout) {
    TextReceiver receiver(limit);
    if (auto fetched = transport.fetch(url, timeout, receiver); !fetched) {
        return failure(fetched.error());
    }
    return receiver.take();
}

} // namespace quillarby::desktop::updater
