#pragma once
// The data of a drag of files out of the program: a small COM data object that offers the files
// in one form only, "CF_HDROP" in global memory, and hands each receiver its own copy.

#include "hdrop_block.h"
#include "webview/com_ptr.h"

#include <objidl.h>

namespace quillarby::desktop::windows_host {

/// A data object over `block` (see make_hdrop_block), holding one reference for the caller.
webview::ComPtr<IDataObject> make_file_drop_data(GlobalMemory block);

} // namespace quillarby::desktop::windows_host
