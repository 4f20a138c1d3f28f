#pragma once
// The settings every window's web view runs with. The pages are the program's own interface, not
// web pages in a browser: no developer tools, no browser context menu (the pages draw their own),
// no zoom by keys or gestures, and none of the browser's own keys (F5 and Ctrl+R reload, find,
// print, back and forward), which would reload or leave a page under the user's hands. Scripts,
// web messages and script dialogs stay on: the pages need them.

#include "com_ptr.h"
#include "result.h"

namespace quillarby::desktop::webview {

/// Applies the settings to `web_view`. A runtime too old to know the browser keys' setting keeps
/// them; an error names the setting the runtime refused.
Result<> apply_web_view_settings(ICoreWebView2& web_view);

} // namespace quillarby::desktop::webview
