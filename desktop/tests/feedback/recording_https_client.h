/*
 * Stands in for the network in tests. The factory hands out clients that all report to the one
 * `RecordingClients` they came from, which stores each post and supplies the answer. One mutex
 * guards the records and the build count, while a test sets `answer` and `can_build` directly, so
 * it should do that between sends.
 */
#pragma once
// A fake HTTPS client factory that records every request and answers a set result.

#include "https_client.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillarby::desktop::feedback::testing {

struct SentRequest {
    std::string url;
    std::string body;
    std::string content_type;
    std::chrono::milliseconds timeout{};
};

class RecordingClients {
public:
    /// What every client answers.
    HttpsPostResult answer{204, {}};
    /// When false, no client can be built.
    bool can_build = true;

    HttpsClientFactory factory() {
        // Captures `this`, and each client keeps a reference, so this object must outlive the
        // factory and its clients.
        return [this]() -> std::unique_ptr<HttpsClient> {
            std::lock_guard lock(mutex_);
            // Counted before the check below, so a refused build counts too.
            ++built_;
            if (!can_build) {
                return nullptr;
            }
            return std::make_unique<Client>(*this);
        };
    }
    std::vector<SentRequest> sent() const {
        std::lock_guard lock(mutex_);
        // Returns a copy, which later posts do not change.
        return sent_;
    }
    int built() const {
        std::lock_guard lock(mutex_);
        return built_;
    }

private:
    class Client final : public HttpsClient {
    public:
        explicit Client(RecordingClients& owner) : owner_(owner) {}
        HttpsPostResult post(const std::string& url, std::string_view body,
                             std::string_view content_type,
                             std::chrono::milliseconds timeout) override {
            std::lock_guard lock(owner_.mutex_);
            // The views are copied into strings because their text need not outlive the call.
            owner_.sent_.push_back({url, std::string(body), std::string(content_type), timeout});
            return owner_.answer;
        }

    private:
        RecordingClients& owner_;
    };

    mutable std::mutex mutex_;
    std::vector<SentRequest> sent_;
    int built_ = 0;
};

} // namespace quillarby::desktop::feedback::testing
