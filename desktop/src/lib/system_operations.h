#pragma once
// The framework's dialog and opener operations that pages call: their arguments decoded here,
// the system's part done by the platform's `FileDialogs` and `Opener`.

#include "command_dispatcher.h"
#include "platform.h"

namespace quillarby::desktop {

/// "dialog:open" and "dialog:save" (`{options}`, see file_dialog_request.h; answered when the
/// dialog closes; posted to the event loop, since a dialog runs a modal loop), "opener:open_url"
/// (`{url}`; the grant's URL scope admits mailto, tel, http and https only) and
/// "opener:reveal_item_in_dir" (`{paths}`, each shown in turn; the first failure answers).
void register_system_operations(CommandDispatcher& dispatcher, FileDialogs& dialogs,
                                Opener& opener);

} // namespace quillarby::desktop
