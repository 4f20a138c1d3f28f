#pragma once
// Test builds only (quillarby_desktop_probe; never compiled into quillarby_desktop): runs a test
// script in the main page once it has loaded and writes what the script resolves to.
//
// QUILLARBY_TEST_PAGE_PROBE names a file with the body of an async function that runs in the
// page's own world (with the page bridge, as page code would); QUILLARBY_TEST_PAGE_PROBE_RESULT
// names the file that receives the JSON text of its result, or {"probeError": text} when the
// script throws. QUILLARBY_TEST_CHAT_PROBE optionally names a script of the same kind that runs
// in the chat page once it has loaded (its result is not kept), for tests that need a second
// page to answer. QUILLARBY_TEST_TRAY_PROBE likewise names a script run in the tray menu's page,
// on every load of it (a `tray-menu` window built anew loads its page again).

#include <functional>
#include <string_view>
#include <webkit2/webkit2.h>

namespace quillarby::desktop::linux_host {

/// The page-load hook when the main probe's variables are set, else an empty function.
std::function<void(std::string_view label, WebKitWebView* view)> page_probe_from_environment();

} // namespace quillarby::desktop::linux_host
