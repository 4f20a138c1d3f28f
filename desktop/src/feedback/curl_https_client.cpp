/*
 * Provides HTTPS posting through libcurl's blocking easy interface. The factory function prepares
 * the library once and returns a callable that makes a new client, with its own curl handle, on
 * each call. A client's `post` sets the options, performs the transfer and returns either the
 * reply's status or curl's error text. Handles and header lists are held by owning pointers, so
 * early returns release them too.
 */
#include "curl_https_client.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace quillarby::desktop::feedback {
namespace {

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListCleanup>;

// The reply's body is not read: take it and drop it.
size_t discard_body(char*, size_t size, size_t count, void*) {
    return size * count;
}

// The outcome of the single initialisation is kept in a static, so later callers get the same
// answer, a failure included, without a second attempt.
bool global_init_succeeded() {
    static std::once_flag once;
    static bool succeeded = false;
    std::call_once(once, [] { succeeded = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return succeeded;
}

class CurlHttpsClient final : public HttpsClient {
public:
    CurlHttpsClient(EasyHandle handle, std::optional<std::string> ca_file)
        : handle_(std::move(handle)), ca_file_(std::move(ca_file)) {}

    HttpsPostResult post(const std::string& url, std::string_view body,
                         std::string_view content_type,
                         std::chrono::milliseconds timeout) override {
        // `curl_slist_append` copies the text, so the temporary string may end with this
        // statement.
        HeaderList headers(
            curl_slist_append(nullptr, ("Content-Type: " + std::string(content_type)).c_str()));
        // No "Expect: 100-continue" round trip before the body. Appending to a list keeps its
        // head, so the list stays owned whatever the result.
        if (!headers || curl_slist_append(headers.get(), "Expect:") == nullptr) {
            return {std::nullopt, "cannot build the request headers"};
        }
        CURL* handle = handle_.get();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        if (ca_file_) {
            curl_easy_setopt(handle, CURLOPT_CAINFO, ca_file_->c_str());
        }
        // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program
        // with several threads.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        // The limit covers the whole transfer, connecting included; libcurl reads 0 as no limit.
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // libcurl keeps only the pointer, so `body` must stay alive until `curl_easy_perform`
        // returns. The size is set separately because a view need not end in a null character.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        // Without a write function libcurl would print the reply's body to standard output.
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discard_body);

        const CURLcode code = curl_easy_perform(handle);
        // Only a failed transfer counts as an error here; a reply with status 500 still gives
        // `CURLE_OK` and is returned as a status.
        if (code != CURLE_OK) {
            return {std::nullopt, curl_easy_strerror(code)};
        }
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        return {status, {}};
    }

private:
    EasyHandle handle_;
    std::optional<std::string> ca_file_;
};

} // namespace

HttpsClientFactory curl_https_client_factory(CurlClientOptions options) {
    const bool ready = global_init_succeeded();
    std::optional<std::string> ca_file;
    if (options.ca_file) {
        ca_file = options.ca_file->string();
    }
    // Captures by value, so the callable can outlive `options`. A failed library set-up shows up
    // here as a null client.
    return [ready, ca_file]() -> std::unique_ptr<HttpsClient> {
        if (!ready) {
            return nullptr;
        }
        EasyHandle handle(curl_easy_init());
        if (!handle) {
            return nullptr;
        }
        return std::make_unique<CurlHttpsClient>(std::move(handle), ca_file);
    };
}

} // namespace quillarby::desktop::feedback
