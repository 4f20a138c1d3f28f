#pragma once
// A top-level window of the program on Windows, without its web view (which the web-view
// adapter adds): geometry, visibility, focus and the window commands. Positions are the outer
// (frame) rectangle's; sizes are the inner (client) rectangle's, physical pixels.

#include "platform.h"

#include <memory>
#include <string>
#include <windows.h>

namespace quillarby::desktop::windows_host {

class Win32FrameWindow : public HostWindow {
public:
    /// A hidden, resizable top-level window titled `title`; call on the UI thread. Answers the
    /// system's error text when it cannot be made.
    static Result<std::unique_ptr<Win32FrameWindow>> create(const std::string& title,
                                                            PhysicalSize inner_size);
    ~Win32FrameWindow() override;
    Win32FrameWindow(const Win32FrameWindow&) = delete;
    Win32FrameWindow& operator=(const Win32FrameWindow&) = delete;

    HWND handle() const noexcept { return window_; }

    std::optional<PhysicalPosition> outer_position() const override;
    std::optional<PhysicalSize> inner_size() const override;
    std::optional<bool> is_maximized() const override;
    std::optional<bool> is_minimized() const override;
    std::optional<bool> is_visible() const override;
    std::optional<bool> is_focused() const override;
    std::optional<double> scale_factor() const override;
    Result<> unmaximize() override;
    Result<> maximize() override;
    Result<> set_inner_size(PhysicalSize size) override;
    Result<> set_outer_position(PhysicalPosition position) override;
    Result<> show() override;
    Result<> hide() override;
    Result<> unminimize() override;
    Result<> set_focus() override;
    Result<> minimize() override;
    Result<> toggle_maximize() override;
    Result<> request_close() override;
    Result<> start_dragging() override;
    Result<> start_resize_drag(ResizeEdge edge) override;
    /// No page is shown until the web view is added.
    bool shows_app_page() const override { return false; }
    /// Dropped: no page is ready without a web view.
    void run_page_script(const std::string&) override {}

protected:
    explicit Win32FrameWindow(HWND window) noexcept : window_(window) {}
    /// The system has destroyed the window: nothing is left to destroy or ask.
    void forget_handle() noexcept { window_ = nullptr; }

private:
    HWND window_;
    /// A hidden window asked to maximize: it is shown maximized (showing it now would show it
    /// before its time).
    bool maximize_on_show_ = false;
};

} // namespace quillarby::desktop::windows_host
