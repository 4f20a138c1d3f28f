/*
 * Owns the windows in a map keyed by label and decides when their pages load. create builds a
 * window with its load either started or held back, and release_page_loads later starts the held
 * ones. Removal takes the entry out at once but deletes the object from an idle callback.
 */
#include "window_set.h"

#include "main_window.h"

namespace quillarby::desktop::linux_host {

WindowSet::WindowSet(WebKitWebContext* context, WindowEventSink& sink)
    : context_(context), sink_(sink) {}

GtkWebWindow& WindowSet::create(const WindowDefinition& definition) {
    if (auto* existing = find(definition.label)) {
        return *existing;
    }
    // While loads are held, a label other than kMainWindowLabel gives false here; once released,
    // each new window gets true.
    const bool load_now = !holding_loads_ || definition.label == kMainWindowLabel;
    // The other pages share the main page's web process: one process instead of one per page.
    GtkWebWindow* main = definition.label == kMainWindowLabel ? nullptr : find(kMainWindowLabel);
    // Sharing needs the main window to be in the map already; a page created before it gets a null
    // view.
    auto window = std::make_unique<GtkWebWindow>(definition, context_, sink_, load_now,
                                                 main != nullptr ? main->web_view() : nullptr);
    auto& created = *window;
    windows_.emplace(definition.label, std::move(window));
    return created;
}

Result<HostWindow*> WindowSet::create_window(const WindowDefinition& definition) {
    return &create(definition);
}

void WindowSet::release_page_loads() {
    if (!holding_loads_) {
        return;
    }
    holding_loads_ = false;
    for (const auto& [label, window] : windows_) {
        window->load_page();
    }
}

void WindowSet::remove(const std::string& label) {
    const auto found = windows_.find(label);
    if (found == windows_.end()) {
        return;
    }
    // The window is in the middle of its destroy signal: release it once the signal is over.
    auto* released = found->second.release();
    // The label is free from here on, so a new window may take it before the old object is
    // deleted.
    windows_.erase(found);
    g_idle_add(
        [](gpointer data) {
            delete static_cast<GtkWebWindow*>(data);
            return G_SOURCE_REMOVE;
        },
        released);
}

std::vector<std::string> WindowSet::labels() const {
    std::vector<std::string> labels;
    // The map keeps its keys sorted, so labels come in that order, not in order of creation.
    for (const auto& [label, window] : windows_) {
        labels.push_back(label);
    }
    return labels;
}

HostWindow* WindowSet::find_window(std::string_view label) {
    return find(label);
}

GtkWebWindow* WindowSet::find(std::string_view label) {
    // The map's std::less<> allows a lookup by string_view without building a string.
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
}

} // namespace quillarby::desktop::linux_host
