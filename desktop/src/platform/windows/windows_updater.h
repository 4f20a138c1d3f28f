#pragma once
// The updater of the Windows program: the application's "updater" setting, WinHTTP for HTTPS
// and private package files under the user's local application data.

#include "app_context.h"
#include "updater_service.h"

#include <memory>

namespace quillarby::desktop::windows_host {

std::shared_ptr<updater::UpdaterService> make_windows_updater(const AppContext& context);

} // namespace quillarby::desktop::windows_host
