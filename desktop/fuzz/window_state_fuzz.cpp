// The reader of `main-window-state.json`: any text is read without fault, and what it accepts
// is written back in a form that reads the same.

#include "fuzz_check.h"
#include "window_state.h"

using namespace quillarby::desktop;
using quillarby::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<MainWindowState> state =
        parse_window_state(quillarby::fuzz::text_of(data, size));
    if (!state) {
        return 0;
    }
    const std::optional<MainWindowState> again = parse_window_state(format_window_state(*state));
    check(again && *again == *state, "an accepted state reads differently once written");

    const PhysicalSize restored = restored_inner_size(*state);
    check(restored.width >= kMinimumRestoredSize.width &&
              restored.width <= kMaximumRestoredSize.width &&
              restored.height >= kMinimumRestoredSize.height &&
              restored.height <= kMaximumRestoredSize.height,
          "the restored size leaves its bounds");

    // The monitor test wraps its sums; the sanitizers see any overflow it does not.
    const MonitorBounds monitors[] = {{0, 0, 1920, 1080},
                                      {state->x, state->y, 2, 2},
                                      {INT32_MAX - 10, INT32_MIN + 10, INT32_MAX, INT32_MAX}};
    for (const MonitorBounds& monitor : monitors) {
        (void)lies_on_monitor(*state, monitor);
    }
    return 0;
}
