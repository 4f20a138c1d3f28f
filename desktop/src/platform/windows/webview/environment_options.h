#pragma once
// The options object handed to the runtime when the web-view environment is made: the program's
// custom scheme, registered so that its pages have a secure origin of their own
// ("quillarby://localhost"), and no other setting.

#include "com_ptr.h"

#include <string>
#include <vector>

namespace quillarby::desktop::webview {

/// One custom scheme, as the runtime reads it from the options.
struct CustomScheme {
    std::wstring name;
    bool treat_as_secure = true;
    bool has_authority = true;
    /// Origins of other schemes that may request this scheme's resources.
    std::vector<std::wstring> allowed_origins;
};

/// The options with `schemes` registered (null when out of memory).
ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(std::vector<CustomScheme> schemes);

/// The program's own scheme: secure, with an authority ("localhost").
CustomScheme app_custom_scheme();

} // namespace quillarby::desktop::webview
