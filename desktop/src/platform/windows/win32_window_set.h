#pragma once
// The program's windows on Windows, by label.

#include "win32_web_window.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillarby::desktop::windows_host {

class Win32WindowSet final : public WindowRegistry {
public:
    Win32WindowSet(WebWindowEvents& events, EventLoop& loop) : events_(events), loop_(loop) {}

    /// The web views are made with `setup` from now on (windows made earlier have none).
    void set_web_view_setup(WebViewSetup setup) { setup_ = std::move(setup); }
    /// Forgets a destroyed window; it is released once the current message is handled.
    void remove(const std::string& label);
    Win32WebWindow* find(std::string_view label);

    std::vector<std::string> labels() const override;
    HostWindow* find_window(std::string_view label) override;
    Result<HostWindow*> create_window(const WindowDefinition& definition) override;

private:
    WebWindowEvents& events_;
    EventLoop& loop_;
    WebViewSetup setup_;
    std::map<std::string, std::unique_ptr<Win32WebWindow>, std::less<>> windows_;
};

} // namespace quillarby::desktop::windows_host
