#pragma once
// What each page index of the installer script shows and runs.

namespace quillarby::skin {

enum class ProgressHeading { None, Installing, Incomplete, Uninstalling };

struct PageLayout {
    int inner_height;
    bool back_shown;
    bool next_shown;
    bool cancel_shown;
    bool progress_timer;      // SKIN_PROGRESS_TIMER runs on this page
    bool language_active;     // the title-bar language buttons act
    bool step_page;           // pages 1 to 3: step counter instead of the brand page
    bool step_rules;          // page 3: four rules
    bool places_log_controls; // pages 4 and 9: the details button and log list are placed
    ProgressHeading heading;
};

inline constexpr int kPageInstalling = 4;
inline constexpr int kPageIncomplete = 6;
inline constexpr int kPageUninstalling = 9;

PageLayout page_layout(int page_index);

} // namespace quillarby::skin
