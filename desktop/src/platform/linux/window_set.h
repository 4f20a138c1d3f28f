#pragma once
// The program's windows by label.

#include "gtk_web_window.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillarby::desktop::linux_host {

class WindowSet final : public WindowRegistry {
public:
    WindowSet(WebKitWebContext* context, WindowEventSink& sink);

    /// Creates the window (hidden unless its definition says visible); an existing window of the
    /// same label is kept and returned. While page loads are held, only `main` starts loading.
    GtkWebWindow& create(const WindowDefinition& definition);
    /// The hidden windows' pages wait until the main page has painted, so that the page the user
    /// sees first does not share its start with them.
    void hold_page_loads() { holding_loads_ = true; }
    /// Starts the held page loads; later windows load at once.
    void release_page_loads();
    /// Forgets a destroyed window.
    void remove(const std::string& label);

    std::vector<std::string> labels() const override;
    HostWindow* find_window(std::string_view label) override;
    Result<HostWindow*> create_window(const WindowDefinition& definition) override;
    GtkWebWindow* find(std::string_view label);

private:
    WebKitWebContext* context_;
    WindowEventSink& sink_;
    std::map<std::string, std::unique_ptr<GtkWebWindow>, std::less<>> windows_;
    bool holding_loads_ = false;
};

} // namespace quillarby::desktop::linux_host
