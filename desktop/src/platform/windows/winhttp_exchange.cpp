/*
 * Carries one HTTPS request through WinHTTP's blocking calls. `open` parses the address, fixes the
 * deadline and builds session, connection and request in that order; `send` then transmits and
 * waits for the headers, after which status, length and body can be read. Before a step that may
 * wait on the network, `limit_next_step` turns the time left into WinHTTP time-outs, so a slow
 * early step leaves less for the later ones. Failures come back as a text naming the step and the
 * system's reason.
 */
#include "winhttp_exchange.h"

#include "https_address.h"
#include "utf16_text.h"
#include "win32_error_text.h"

#include <algorithm>
#include <climits>

namespace quillarby::desktop::windows_host {
namespace {

constexpr DWORD kMaxRedirects = 5;
constexpr wchar_t kUserAgent[] = L"Quillarby";

// Call it straight after the failing WinHTTP call, because another system call may overwrite the
// thread's last error. Callers with a different result type take the text out and wrap it again.
Result<> last_winhttp_failure(std::string_view step) {
    return failure(std::string(step) + ": " + winhttp_error_text(GetLastError()));
}

Result<> set_dword_option(HINTERNET handle, DWORD option, DWORD value, std::string_view what) {
    if (!WinHttpSetOption(handle, option, &value, sizeof(value))) {
        return last_winhttp_failure(what);
    }
    return {};
}

} // namespace

std::string winhttp_error_text(std::uint32_t code) {
    // WinHTTP's own codes (12001 to 12199) have their messages in its module.
    if (code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST) {
        // The module handle is borrowed, not counted, so it must not be freed. When the module has
        // no text for the code, the system's table is tried below; 12002 starts here, while 5 goes
        // straight to the system.
        if (auto text = module_error_text(GetModuleHandleW(L"winhttp.dll"), code)) {
            return *text;
        }
    }
    return win32_error_text(code);
}

Result<HttpsExchange> HttpsExchange::open(const std::string& url, std::wstring_view verb,
                                          Redirects redirects, std::chrono::milliseconds timeout) {
    auto address = parse_https_address(url);
    if (!address) {
        return failure(address.error());
    }
    HttpsExchange exchange;
    // The clock starts before the session is made, so the set-up also uses up the caller's
    // time-out.
    exchange.deadline_ = Clock::now() + timeout;
    // The last argument, no flags, makes the session synchronous: the calls block, and the
    // time-outs are what ends a wait.
    exchange.session_.reset(WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                        WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!exchange.session_) {
        return failure(last_winhttp_failure("Unable to start an HTTPS session").error());
    }
    // No request exists yet, so this sets the session's time-outs, which the request made from it
    // inherits.
    if (auto limited = exchange.limit_next_step(); !limited) {
        return failure(limited.error());
    }
    // This only records host and port; the network is first used when the request is sent.
    exchange.connection_.reset(
        WinHttpConnect(exchange.session_.get(), address->host.c_str(), address->port, 0));
    if (!exchange.connection_) {
        return failure(last_winhttp_failure("Unable to prepare the connection").error());
    }
    // WinHTTP wants a terminated string, which a view does not promise.
    const std::wstring verb_text(verb);
    exchange.request_.reset(WinHttpOpenRequest(
        exchange.connection_.get(), verb_text.c_str(), address->path_and_query.c_str(), nullptr,
        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (!exchange.request_) {
        return failure(last_winhttp_failure("Unable to prepare the request").error());
    }
    // The redirect rules must be in place before `send`, as WinHTTP follows redirects by itself
    // while it waits for the reply.
    HINTERNET request = exchange.request_.get();
    Result<> configured;
    if (redirects == Redirects::refuse) {
        configured = set_dword_option(request, WINHTTP_OPTION_DISABLE_FEATURE,
                                      WINHTTP_DISABLE_REDIRECTS, "Unable to refuse redirects");
    } else {
        // Never from https down to http, and only so many hops.
        configured = set_dword_option(request, WINHTTP_OPTION_REDIRECT_POLICY,
                                      WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP,
                                      "Unable to limit redirects to https");
        // The second option is tried only if the first was accepted, so the first error is the one
        // reported.
        if (configured) {
            configured = set_dword_option(request, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS,
                                          kMaxRedirects, "Unable to limit the redirects");
        }
    }
    if (!configured) {
        return failure(configured.error());
    }
    return exchange;
}

Result<> HttpsExchange::limit_next_step() {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    // The cast drops fractions, so 0.9 ms left counts as 0 and fails here. That also keeps 0 from
    // reaching WinHttpSetTimeouts, where it would mean no limit at all.
    if (left <= 0) {
        return failure(winhttp_error_text(ERROR_WINHTTP_TIMEOUT));
    }
    // WinHTTP takes an int; a longer remainder is cut to INT_MAX milliseconds, about 24 days,
    // rather than wrapping to a negative number.
    const int step = static_cast<int>(std::min<long long>(left, INT_MAX));
    HINTERNET handle = request_ ? request_.get() : session_.get();
    if (!WinHttpSetTimeouts(handle, step, step, step, step)) {
        return last_winhttp_failure("Unable to set the time-outs");
    }
    // The wait for the reply's headers has a time-out of its own, which the four above leave
    // as it was (unbounded under wine).
    if (request_) {
        return set_dword_option(handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT,
                                static_cast<DWORD>(step), "Unable to set the time-outs");
    }
    return {};
}

Result<> HttpsExchange::send(std::wstring_view headers, std::string_view body) {
    // WinHTTP counts the body in a DWORD, so a larger size would be cut by the cast below.
    if (body.size() > MAXDWORD) {
        return failure("The request body is too large");
    }
    if (auto limited = limit_next_step(); !limited) {
        return limited;
    }
    const std::wstring header_text(headers);
    const auto length = static_cast<DWORD>(body.size());
    // The length of -1 tells WinHTTP to measure the header text itself, which needs the terminated
    // copy made above. The const_cast is there for the parameter's type. Both lengths are equal
    // because the whole body goes in this one call.
    if (!WinHttpSendRequest(request_.get(),
                            header_text.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS
                                                : header_text.c_str(),
                            header_text.empty() ? 0 : static_cast<DWORD>(-1L),
                            length > 0 ? const_cast<char*>(body.data()) : WINHTTP_NO_REQUEST_DATA,
                            length, length, 0)) {
        return last_winhttp_failure("Unable to send the request");
    }
    // Measured again, because sending took time: of 30 s with 10 s spent, the wait for the reply
    // is set to 20 s.
    if (auto limited = limit_next_step(); !limited) {
        return limited;
    }
    if (!WinHttpReceiveResponse(request_.get(), nullptr)) {
        return last_winhttp_failure("No reply");
    }
    return {};
}

Result<std::uint32_t> HttpsExchange::status() const {
    DWORD status = 0;
    DWORD size = sizeof(status);
    // The number flag makes WinHTTP write a DWORD into `status` instead of text.
    if (!WinHttpQueryHeaders(request_.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return failure(last_winhttp_failure("Unable to read the reply's status").error());
    }
    return status;
}

std::optional<std::uint64_t> HttpsExchange::content_length() const {
    wchar_t text[32] = {};
    DWORD size = sizeof(text);
    // Asked for as text, because the numeric form has 32 bits and would not hold lengths from 4
    // GiB up. A missing header or one too long for the buffer gives no length.
    if (!WinHttpQueryHeaders(request_.get(), WINHTTP_QUERY_CONTENT_LENGTH,
                             WINHTTP_HEADER_NAME_BY_INDEX, text, &size, WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    const std::wstring_view digits(text, size / sizeof(wchar_t));
    // Nineteen digits stay below 2^64, about 1.8 * 10^19, so the sum below cannot overflow.
    if (digits.empty() || digits.size() > 19) {
        return std::nullopt;
    }
    std::uint64_t length = 0;
    for (const wchar_t digit : digits) {
        if (digit < L'0' || digit > L'9') {
            return std::nullopt;
        }
        length = length * 10 + static_cast<std::uint64_t>(digit - L'0');
    }
    return length;
}

Result<std::size_t> HttpsExchange::read(char* buffer, std::size_t size) {
    if (auto limited = limit_next_step(); !limited) {
        return failure(limited.error());
    }
    DWORD received = 0;
    // A call may bring fewer bytes than asked for, so callers loop until 0.
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
    if (!WinHttpReadData(request_.get(), buffer, wanted, &received)) {
        return failure(last_winhttp_failure("Unable to read the reply").error());
    }
    return static_cast<std::size_t>(received);
}

} // namespace quillarby::desktop::windows_host
