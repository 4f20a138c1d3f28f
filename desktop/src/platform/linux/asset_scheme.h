#pragma once
// Serves the program's own origin (quillarby://localhost) to the web views from the embedded
// asset table, through a custom URI scheme. Pages carry their content security policy as a
// response header. Requests are answered off the main thread (every file is decompressed afresh).

#include <memory>
#include <string>
#include <webkit2/webkit2.h>

namespace quillarby::desktop::linux_host {

inline constexpr const char* kAppScheme = "quillarby";

class AppOriginServer {
public:
    /// Serves this build's embedded asset table under `content_security_policy`.
    explicit AppOriginServer(std::string content_security_policy);
    ~AppOriginServer();
    AppOriginServer(const AppOriginServer&) = delete;
    AppOriginServer& operator=(const AppOriginServer&) = delete;

    /// Registers the scheme on `context`; this server must outlive the context.
    void register_on(WebKitWebContext* context) const;

private:
    struct Tables;
    std::unique_ptr<Tables> tables_;
};

} // namespace quillarby::desktop::linux_host
