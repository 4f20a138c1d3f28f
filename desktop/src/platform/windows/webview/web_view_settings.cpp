/*
 * Switches off browser features on one web view through its settings object and reports the first
 * refusal as a failure text.
 */
#include "web_view_settings.h"

#include "win32_error_text.h"

#include <string>

namespace quillarby::desktop::webview {
namespace {

std::string settings_error_text(HRESULT result) {
    return windows_host::win32_error_text(static_cast<std::uint32_t>(result));
}

} // namespace

Result<> apply_web_view_settings(ICoreWebView2& web_view) {
    ComPtr<ICoreWebView2Settings> settings;
    if (const HRESULT read = web_view.get_Settings(settings.put()); FAILED(read) || !settings) {
        // A call that succeeds yet leaves the pointer null is reported as E_POINTER, since its own
        // result would read as success.
        return failure("cannot read the web view's settings: " +
                       settings_error_text(FAILED(read) ? read : E_POINTER));
    }
    const auto with_keys = settings.query<ICoreWebView2Settings3>();
    struct Setting {
        const char* name;
        HRESULT result;
    };
    // Every setting is tried, so one the runtime refuses leaves the others in force.
    const Setting applied[] = {
        {"the developer tools", settings->put_AreDevToolsEnabled(FALSE)},
        {"the context menu", settings->put_AreDefaultContextMenusEnabled(FALSE)},
        {"the zoom control", settings->put_IsZoomControlEnabled(FALSE)},
        {"the browser keys",
         with_keys ? with_keys->put_AreBrowserAcceleratorKeysEnabled(FALSE) : S_OK},
    };
    // The calls already ran, in order, while the array was built; the loop only inspects their
    // results. If two were refused, the error names the earlier one. Without
    // ICoreWebView2Settings3 the browser keys' entry is S_OK and passes.
    for (const Setting& setting : applied) {
        if (FAILED(setting.result)) {
            return failure(std::string("cannot turn off ") + setting.name + ": " +
                           settings_error_text(setting.result));
        }
    }
    return {};
}

} // namespace quillarby::desktop::webview
