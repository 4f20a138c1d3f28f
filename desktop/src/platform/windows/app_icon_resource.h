#pragma once
// The resource id of the program's icon (app_icon.rc.in): the executable's icon in the file
// manager (its lowest icon id) and the windows' icon in the title bar, the taskbar and Alt+Tab.

#define QUILLARBY_APP_ICON 1
