#pragma once
// The framework's dialog and opener operations that pages call: their arguments decoded here,
// the system's part done by the platform's `FileDialogs` and `Opener`.

#include "command_dispatcher.h"
#include "platform.h"

namespace quillarby::desktop {

/// "dialog:open" and "dialog:save" (`{options}`, see file_dialog_request.h; answered when the
/// dialog closes), "opener:open_url" (`{url}`; the grant's URL scope admits mailto, tel, http and
/// https only) and "opener:reveal_item_in_dir" (`{paths}`, each shown in turn; the first failure
/// answers). All four are posted to the event loop: a dialog runs a modal loop, and the system's
/// opener may too (or wait on the shell), which a web view's message callback must not nest.
void register_system_operations(CommandDispatcher& dispatcher, FileDialogs& dialogs,
                                Opener& opener);

} // namespace quillarby::desktop
