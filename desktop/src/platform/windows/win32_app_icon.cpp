/*
 * Picks the pair of system metrics that matches the requested size and asks for the icon resource
 * of the running executable, the module that `GetModuleHandleW(nullptr)` names.
 */
#include "win32_app_icon.h"

#include "app_icon_resource.h"

namespace quillarby::desktop::windows_host {

HICON load_app_icon(AppIconSize size) {
    const bool large = size == AppIconSize::large;
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(QUILLARBY_APP_ICON), IMAGE_ICON,
                   GetSystemMetrics(large ? SM_CXICON : SM_CXSMICON),
                   GetSystemMetrics(large ? SM_CYICON : SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED));
}

} // namespace quillarby::desktop::windows_host
