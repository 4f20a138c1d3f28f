/*
 * Hands the fixed message to `stop_program`, which must not return here.
 */
#include "web_view_placeholder.h"

#include "stop_program.h"

namespace quillarby::desktop::windows_host {

void fail_without_web_view() {
    stop_program(kWebViewMissing);
}

} // namespace quillarby::desktop::windows_host
