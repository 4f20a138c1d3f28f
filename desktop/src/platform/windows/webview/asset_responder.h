#pragma once
// Serves the program's own origin to a web view: each request of the custom scheme is answered
// from the embedded asset table (assets/asset_protocol.h), with its status, content type and the
// pages' content security policy.

#include "assets/asset_protocol.h"
#include "com_ptr.h"

namespace quillarby::desktop::webview {

/// The address filter under which the web view hands requests to `answer_asset_request`.
inline constexpr wchar_t kAppRequestFilter[] = L"quillarby://*";

/// Answers the request in `args` with `protocol`'s answer, made by `environment`. A request for
/// another origin is left to the web view. Call on the UI thread, from the request event.
HRESULT answer_asset_request(ICoreWebView2Environment& environment, const AssetProtocol& protocol,
                             ICoreWebView2WebResourceRequestedEventArgs& args);

} // namespace quillarby::desktop::webview
