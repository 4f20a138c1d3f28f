#pragma once
// Serves the program's own origin (quillarby://localhost) to the web views from the embedded
// asset table, through a custom URI scheme. Pages carry their content security policy as a
// response header. Requests are answered off the main thread (every file is decompressed afresh).

#include "assets/asset_protocol.h"
#include "page_bridge/app_origin.h"

#include <string>
#include <webkit2/webkit2.h>

namespace quillarby::desktop::linux_host {

class AppOriginServer {
public:
    /// Serves the files of `provider` (kept by the application context for the process) under
    /// `content_security_policy`.
    AppOriginServer(const AssetProvider& provider, std::string content_security_policy);
    AppOriginServer(const AppOriginServer&) = delete;
    AppOriginServer& operator=(const AppOriginServer&) = delete;

    /// Registers the scheme on `context`; this server must outlive the context.
    void register_on(WebKitWebContext* context) const;

private:
    AssetProtocol protocol_;
};

} // namespace quillarby::desktop::linux_host
