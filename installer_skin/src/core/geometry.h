#pragma once
// Fixed positions and identifiers of the skinned window, in logical pixels.

#include <array>

namespace quillarby::skin {

struct LogicalRect {
    int x;
    int y;
    int w;
    int h;
};

inline constexpr int kWindowWidth = 600;
inline constexpr int kWindowHeight = 500;
inline constexpr int kCornerDiameter = 8;
inline constexpr int kTitleBarHeight = 32;
inline constexpr int kTitleButtonHeight = 31;
inline constexpr int kDragStripWidth = 375;

// The installer's own buttons on the main window.
inline constexpr int kIdNext = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdBack = 3;

// Title-bar buttons the skin creates.
inline constexpr int ID_TITLE_MINIMIZE = 9010;
inline constexpr int ID_TITLE_CLOSE = 9011;
inline constexpr int ID_TITLE_LANG_ZH = 9012;
inline constexpr int ID_TITLE_LANG_EN = 9013;

inline constexpr unsigned SKIN_PROGRESS_TIMER = 9901;
inline constexpr unsigned kProgressTimerMs = 150;
inline constexpr unsigned kSkinRelayoutOffset = 42; // WM_SKIN_RELAYOUT = WM_APP + 42

// Inner-dialog controls.
inline constexpr int kIdProgressBar = 1004;
inline constexpr int kIdDetailsButton = 1016;
inline constexpr int kIdLogList = 1017;
inline constexpr int kIdBrandingText = 1046;

/// Where a title-bar button goes and what it shows.
struct TitleButtonPlacement {
    int id;
    const char16_t* text;
    int x;
    int width;
};

// Created by Init in this order.
inline constexpr std::array<TitleButtonPlacement, 4> kTitleButtons{{
    {ID_TITLE_LANG_ZH, u"\u4E2D", 393, 28},
    {ID_TITLE_LANG_EN, u"EN", 425, 34},
    {ID_TITLE_MINIMIZE, u"\u2014", 502, 46},
    {ID_TITLE_CLOSE, u"\u00D7", 548, 46},
}};

// Main-window controls hidden by Init, in this order.
inline constexpr std::array<int, 16> kHiddenByInit{-1,   1027, 1028, 1030, 1031, 1032, 1033, 1034,
                                                   1035, 1036, 1037, 1038, 1039, 1045, 1046, 1256};
// Main-window controls hidden again by every Page.
inline constexpr std::array<int, 9> kHiddenByPage{1034, 1035, 1036, 1037, 1038,
                                                  1039, 1045, 1046, 1256};
// Inner-dialog controls hidden by every Page.
inline constexpr std::array<int, 5> kInnerHiddenByPage{1004, 1006, 1027, 1028, 1030};

inline constexpr LogicalRect kNextRect{456, 434, 112, 40};
inline constexpr LogicalRect kBackRect{330, 434, 112, 40};
inline constexpr LogicalRect kCancelRect{32, 434, 106, 40};
inline constexpr LogicalRect kDetailsRect{32, 333, 536, 38};
inline constexpr LogicalRect kLogListRect{32, 284, 536, 126};

// Device pixel (x, y) of the main window's client area lies in the strip that drags the window.
bool in_drag_strip(int x, int y, float scale);

} // namespace quillarby::skin
