#pragma once
// The opener operations: "opener:open_url" (`{url}`; the core's URL scope admits mailto, tel,
// http and https only) and "opener:reveal_item_in_dir" (`{paths}`: shows each item in the file
// manager, or opens its folder when no file manager answers).

#include "host_core.h"

namespace quillarby::desktop::linux_host {

void register_opener(HostCore& core);

} // namespace quillarby::desktop::linux_host
