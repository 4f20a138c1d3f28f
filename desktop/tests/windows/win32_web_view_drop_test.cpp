// Files dropped from another program onto a window's page: the web view fills the window with
// windows of its own, each free to register a drop target that refuses the files; the window puts
// its own target in their place once its web view is made, and again after each navigation (when
// the web view may have made new ones), so that the drop reaches the host with the paths and the
// position in the window's client area. The drags are real: the system's drag loop, with the
// pointer resting over the web view's innermost window (no button is held, so it drops at once).

#include "fake_web_view_runtime.h"
#include "file_drop_data.h"
#include "file_drop_source.h"
#include "hdrop_block.h"

#include <gtest/gtest.h>
#include <ole2.h>

namespace quillarby::desktop::windows_host {
namespace {

using namespace webview;
using namespace web_view_testing;

/// What the web view's own windows register: a target that takes no files. It counts the drags
/// that reached it.
class RefusingDropTarget final : public IDropTarget {
public:
    int reached = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
            *object = static_cast<IDropTarget*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The test owns the object; the count only has to be there.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        ++reached;
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
};

constexpr wchar_t kRuntimeWindowClass[] = L"QuillarbyWebViewWindowStandIn";

/// A window as the web view makes inside its parent, covering `area` of the parent's client
/// area: it answers the pointer itself (as the web view's windows do), unlike a static control.
HWND runtime_window(HWND parent, const RECT& area) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kRuntimeWindowClass;
    RegisterClassW(&window_class);
    return CreateWindowExW(0, kRuntimeWindowClass, L"", WS_CHILD | WS_VISIBLE, area.left, area.top,
                           area.right - area.left, area.bottom - area.top, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

/// Drags `paths` from this thread to the screen point `at` and drops them there; the drop's
/// effect.
DWORD drag_files_to(POINT at, const std::vector<std::string>& paths) {
    EXPECT_TRUE(SetCursorPos(at.x, at.y));
    auto block = make_hdrop_block(paths);
    EXPECT_TRUE(block) << block.error();
    if (!block) {
        return DROPEFFECT_NONE;
    }
    const auto data = make_file_drop_data(std::move(*block));
    const auto source = make_file_drop_source();
    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(data.get(), source.get(), DROPEFFECT_COPY, &effect);
    return effect;
}

class WebViewDrops : public WebViewWiring {
protected:
    void SetUp() override {
        // The program's UI thread has OLE before any window is made.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        WebViewWiring::SetUp();
        ASSERT_TRUE(window);
        // Shown on top in the lower right corner of the screen, away from other programs.
        RECT outer{};
        ASSERT_TRUE(GetWindowRect(window->handle(), &outer));
        const int width = GetSystemMetrics(SM_CXSCREEN);
        const int height = GetSystemMetrics(SM_CYSCREEN);
        ASSERT_TRUE(SetWindowPos(window->handle(), HWND_TOPMOST, width - (outer.right - outer.left),
                                 height - (outer.bottom - outer.top), 0, 0,
                                 SWP_NOSIZE | SWP_SHOWWINDOW));
        UpdateWindow(window->handle());
    }
    void TearDown() override {
        window.reset();
        OleUninitialize();
    }

    /// The web view's windows as the runtime makes them: a host window over the view's bounds
    /// with its own refusing target, and the page's window inside it. The page's window.
    HWND make_runtime_windows(RefusingDropTarget& target) {
        RECT bounds{};
        EXPECT_TRUE(GetClientRect(window->handle(), &bounds));
        if (!controller.bounds.empty()) {
            bounds = controller.bounds.back();
        }
        host = runtime_window(window->handle(), bounds);
        EXPECT_NE(host, nullptr);
        EXPECT_EQ(RegisterDragDrop(host, &target), S_OK);
        RECT inside{};
        GetClientRect(host, &inside);
        HWND page = runtime_window(host, inside);
        EXPECT_NE(page, nullptr);
        return page;
    }

    /// A point inside the page, near the window's lower right corner, in client coordinates.
    POINT client_point() const {
        RECT client{};
        GetClientRect(window->handle(), &client);
        return POINT{client.right - 60, client.bottom - 40};
    }
    POINT screen_point() const {
        POINT at = client_point();
        ClientToScreen(window->handle(), &at);
        return at;
    }

    HWND host = nullptr;
};

TEST_F(WebViewDrops, FilesDroppedOnThePageReachTheWindowsDropTarget) {
    RefusingDropTarget runtime_target;
    const HWND page = make_runtime_windows(runtime_target);
    complete_controller();
    ASSERT_EQ(WindowFromPoint(screen_point()), page) << "another window covers the page";

    const std::vector<std::string> paths{"C:\\Sounds\\door slam.wav",
                                         "C:\\Sounds\\\xe9\x9f\xb3\xe6\x95\x88"};
    EXPECT_EQ(drag_files_to(screen_point(), paths), static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(runtime_target.reached, 0);
    const PhysicalPosition at{client_point().x, client_point().y};
    ASSERT_GE(events.drops.size(), 2u);
    EXPECT_EQ(events.drops.front(), (FileDropEvent{FileDropKind::enter, paths, at}));
    EXPECT_EQ(events.drops.back(), (FileDropEvent{FileDropKind::drop, paths, at}));
    for (const auto& step : events.drops) {
        EXPECT_NE(step.kind, FileDropKind::leave);
    }
}

TEST_F(WebViewDrops, WindowsTheWebViewMakesLaterAreClaimedWhenANavigationEnds) {
    RefusingDropTarget first_target;
    make_runtime_windows(first_target);
    complete_controller();
    // The web view makes its windows anew (as when its page process starts again): until its
    // navigation ends, the new ones refuse the files.
    DestroyWindow(host);
    RefusingDropTarget second_target;
    const HWND page = make_runtime_windows(second_target);
    ASSERT_EQ(WindowFromPoint(screen_point()), page) << "another window covers the page";
    const std::vector<std::string> paths{"C:\\Sounds\\rain.wav"};
    EXPECT_EQ(drag_files_to(screen_point(), paths), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(second_target.reached, 1);
    EXPECT_TRUE(events.drops.empty());

    ASSERT_TRUE(view.on_completed);
    auto loaded = ComPtr<FakeCompletedArgs>::adopt(new FakeCompletedArgs(TRUE));
    view.on_completed->Invoke(&view, loaded.get());
    EXPECT_EQ(drag_files_to(screen_point(), paths), static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(second_target.reached, 1);
    ASSERT_FALSE(events.drops.empty());
    EXPECT_EQ(events.drops.back(),
              (FileDropEvent{FileDropKind::drop, paths, {client_point().x, client_point().y}}));
}

} // namespace
} // namespace quillarby::desktop::windows_host
