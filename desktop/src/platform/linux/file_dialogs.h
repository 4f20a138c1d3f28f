#pragma once
// The file-dialog operations: "dialog:open" (files or folders, one or several) and
// "dialog:save", each with `{options}` ({title, defaultPath, filters, multiple, directory}).
// Answers the chosen path (a list when several may be chosen) or null when cancelled.

#include "host_core.h"
#include "window_set.h"

namespace quillarby::desktop::linux_host {

void register_file_dialogs(HostCore& core, WindowSet& windows);

} // namespace quillarby::desktop::linux_host
