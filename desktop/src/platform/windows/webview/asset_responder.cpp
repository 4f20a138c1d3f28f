/*
 * Answers a web view's resource request in one synchronous pass: read the address, ask the asset
 * protocol, wrap the body in a stream, and attach the finished response to the event's arguments.
 * A COM failure on the way is returned to the caller with no response set.
 */
#include "asset_responder.h"

#include "assets/asset_response_headers.h"
#include "co_task_text.h"
#include "page_bridge/app_origin.h"
#include "utf16_text.h"

#include <shlwapi.h>

namespace quillarby::desktop::webview {

HRESULT answer_asset_request(ICoreWebView2Environment& environment, const AssetProtocol& protocol,
                             ICoreWebView2WebResourceRequestedEventArgs& args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    // A success code with a null request is also treated as an error, since the pointer is used
    // next.
    if (const HRESULT got = args.get_Request(request.put()); FAILED(got) || !request) {
        return FAILED(got) ? got : E_POINTER;
    }
    LPWSTR raw_uri = nullptr;
    const HRESULT got_uri = request->get_Uri(&raw_uri);
    // Taken before the result is checked, so that the text is freed on both paths.
    const std::string uri = take_co_task_text(raw_uri);
    if (FAILED(got_uri)) {
        return got_uri;
    }
    if (!is_app_origin_uri(uri)) {
        // Success with no response set leaves the request to the web view.
        return S_OK;
    }
    const AssetResponse answer = protocol.answer(uri);
    // The stream holds its own copy of the body.
    const auto stream = ComPtr<IStream>::adopt(SHCreateMemStream(
        answer.body.empty() ? nullptr : answer.body.data(), static_cast<UINT>(answer.body.size())));
    // The stream function reports failure by null alone, without an error code.
    if (!stream) {
        return E_OUTOFMEMORY;
    }
    const std::wstring reason = windows_host::wide_from_utf8(asset_reason_phrase(answer.status));
    const std::wstring headers = windows_host::wide_from_utf8(asset_response_header_block(answer));
    ComPtr<ICoreWebView2WebResourceResponse> response;
    const HRESULT made = environment.CreateWebResourceResponse(
        stream.get(), answer.status, reason.c_str(), headers.c_str(), response.put());
    if (FAILED(made)) {
        return made;
    }
    return args.put_Response(response.get());
}

} // namespace quillarby::desktop::webview
