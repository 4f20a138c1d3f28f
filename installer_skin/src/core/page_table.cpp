/*
 * Maps a page index to one record of what is visible and active, so that callers need no page
 * tests of their own. Three overlapping groups, the step pages, the running pages and the progress
 * pages, decide nearly all of it.
 */
#include "page_table.h"

namespace quillarby::skin {

PageLayout page_layout(int page_index) {
    const bool step = page_index >= 1 && page_index <= 3;
    const bool running = page_index == kPageInstalling || page_index == kPageUninstalling;
    // The incomplete page shares the tall layout and the inactive language buttons, but has no
    // timer and shows Next again.
    const bool progress_page = running || page_index == kPageIncomplete;

    PageLayout layout{};
    layout.inner_height = progress_page ? 468 : 390;
    layout.back_shown = step;
    layout.next_shown = !running;
    // Page 5, for example, hides Back and Cancel and leaves Next alone.
    layout.cancel_shown = !(page_index == 0 || running || page_index == 5);
    layout.progress_timer = running;
    layout.language_active = !progress_page;
    layout.step_page = step;
    layout.step_rules = page_index == 3;
    layout.places_log_controls = running;
    switch (page_index) {
    case kPageInstalling:
        layout.heading = ProgressHeading::Installing;
        break;
    case kPageIncomplete:
        layout.heading = ProgressHeading::Incomplete;
        break;
    case kPageUninstalling:
        layout.heading = ProgressHeading::Uninstalling;
        break;
    default:
        layout.heading = ProgressHeading::None;
        break;
    }
    return layout;
}

} // namespace quillarby::skin
