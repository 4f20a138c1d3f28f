/*
 * Downloads over HTTPS and streams the body to a receiver as it arrives. Each fetch blocks on a
 * fresh libcurl handle, whose write callback feeds a Transfer on the stack. The Transfer lets
 * nothing through until the status is known to be 200, calls on_start before the first on_bytes,
 * and stores any error of the status check or the receiver. After the transfer, fetch looks at
 * that stored error before libcurl's own code.
 */
#include "curl_update_transport.h"

#include <curl/curl.h>
#include <mutex>

namespace quillarby::desktop::linux_host {
namespace {

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

// A sixth redirect ends the transfer with an error.
constexpr long kMaxRedirects = 5;

bool curl_ready() {
    // Concurrent first callers wait for the one initialisation and then share its result. A
    // failure is remembered, not retried.
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

// One transfer: checks the reply's status before the body and passes the body on.
class Transfer {
public:
    Transfer(CURL* handle, updater::BodyReceiver& receiver)
        : handle_(handle), receiver_(receiver) {}

    // libcurl calls this as a plain C function, with the Transfer passed back through
    // CURLOPT_WRITEDATA. A return value other than the length makes libcurl abort.
    static size_t on_write(char* data, size_t size, size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        const size_t length = size * count;
        if (!transfer.start() ||
            !transfer.keep(transfer.receiver_.on_bytes(std::string_view(data, length)))) {
            return 0; // stops the transfer
        }
        return length;
    }

    /// The first call checks the status and announces the body.
    bool start() {
        if (started_) {
            return true;
        }
        // Set before the checks, so the receiver is not told twice. After a failed first call
        // later calls return true, so callers must look at error() first, as fetch does.
        started_ = true;
        long status = 0;
        curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
        // With redirects followed, this is the status of the final reply. Any other code, such as
        // 404, stops the transfer before the receiver hears of it.
        if (status != 200) {
            return keep(failure("The server answered with status " + std::to_string(status) + "."));
        }
        curl_off_t length = -1;
        curl_easy_getinfo(handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // libcurl gives -1 when the server sent no length; 0 is a real length and is passed on.
        return keep(
            receiver_.on_start(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt));
    }

    // The write callback can only return a number, so the message is stored here for fetch to
    // collect.
    bool keep(const Result<>& result) {
        if (!result) {
            error_ = result.error();
            return false;
        }
        return true;
    }

    const std::optional<std::string>& error() const { return error_; }

private:
    CURL* handle_;
    updater::BodyReceiver& receiver_;
    bool started_ = false;
    std::optional<std::string> error_;
};

class CurlUpdateTransport final : public updater::UpdateTransport {
public:
    explicit CurlUpdateTransport(CurlTransportOptions options) : options_(std::move(options)) {}

    Result<> fetch(const std::string& url, std::chrono::milliseconds timeout,
                   updater::BodyReceiver& receiver) override {
        if (!curl_ready()) {
            return failure("The HTTPS library could not be prepared.");
        }
        const EasyHandle handle(curl_easy_init());
        if (!handle) {
            return failure("The HTTPS library could not start a transfer.");
        }
        CURL* easy = handle.get();
        Transfer transfer(easy, receiver);
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // This option limits the first address, the next one limits redirect targets; both are
        // needed.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (options_.extra_ca_file) {
            // The extra authority's file beside the system's folder of authorities.
            char* system_folder = nullptr;
            curl_easy_getinfo(easy, CURLINFO_CAPATH, &system_folder);
            const std::string folder = system_folder != nullptr ? system_folder : "/etc/ssl/certs";
            curl_easy_setopt(easy, CURLOPT_CAINFO, options_.extra_ca_file->c_str());
            curl_easy_setopt(easy, CURLOPT_CAPATH, folder.c_str());
        }
        // Keeps libcurl from using signals for timeouts, which is unsafe in a program with several
        // threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // The limit covers the whole transfer, body included; 0 would mean no limit.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::on_write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);

        const CURLcode code = curl_easy_perform(easy);
        // When the callback stops the transfer, libcurl reports just a general write error, so the
        // stored message has to be checked first.
        if (transfer.error()) {
            return failure(*transfer.error());
        }
        if (code != CURLE_OK) {
            return failure(curl_easy_strerror(code));
        }
        // An empty body never reached the write callback.
        if (!transfer.start()) {
            return failure(*transfer.error());
        }
        return {};
    }

private:
    CurlTransportOptions options_;
};

} // namespace

std::shared_ptr<updater::UpdateTransport> make_curl_update_transport(CurlTransportOptions options) {
    // The result is dropped here because fetch asks again and reports a failure.
    curl_ready();
    return std::make_shared<CurlUpdateTransport>(std::move(options));
}

} // namespace quillarby::desktop::linux_host
