// The program's executable carries its icon: the default window icon's drawing, at the sizes the
// file manager and the taskbar ask for. The program's path comes from CTest.

#include "app_context.h"
#include "app_icon_resource.h"
#include "icon_pixels.h"
#include "utf16_text.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace quillarby::desktop::windows_host {
namespace {

TEST(ExecutableIcon, IsTheDefaultWindowIconsDrawing) {
    const char* program = std::getenv("QUILLARBY_DESKTOP_EXE");
    ASSERT_NE(program, nullptr) << "QUILLARBY_DESKTOP_EXE is not set";
    HMODULE module = LoadLibraryExW(wide_from_utf8(program).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    for (const int side : {16, 32, 48, 64}) {
        HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(QUILLARBY_APP_ICON),
                                                   IMAGE_ICON, side, side, LR_DEFAULTCOLOR));
        EXPECT_NE(icon, nullptr) << side;
        if (side == 32) {
            const WindowIcon drawing = default_window_icon();
            const std::vector<std::uint8_t> pixels = testing::icon_rgba(icon, 32);
            ASSERT_EQ(pixels.size(), drawing.rgba.size());
            EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), drawing.rgba.begin()));
        }
        if (icon != nullptr) {
            DestroyIcon(icon);
        }
    }
    FreeLibrary(module);
}

} // namespace
} // namespace quillarby::desktop::windows_host
