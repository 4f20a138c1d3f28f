/*
 * Keeps the windows in a map that owns them by label: creation reuses a match, lookups lend plain
 * pointers, and removal frees the label at once but the window later.
 */
#include "win32_window_set.h"

namespace quillarby::desktop::windows_host {

Result<HostWindow*> Win32WindowSet::create_window(const WindowDefinition& definition) {
    // For a label already present, the rest of the definition is ignored.
    if (auto* existing = find(definition.label)) {
        return existing;
    }
    auto made = Win32WebWindow::create(definition, events_, setup_);
    if (!made) {
        return failure(made.error());
    }
    auto& window = **made;
    // Only the owning pointer moves, so `window` stays valid.
    windows_.emplace(definition.label, std::move(*made));
    return &window;
}

void Win32WindowSet::remove(const std::string& label) {
    const auto found = windows_.find(label);
    if (found == windows_.end()) {
        return;
    }
    // The window is in the middle of its destroy message: release it afterwards.
    std::shared_ptr<Win32WebWindow> released(found->second.release());
    windows_.erase(found);
    // The empty task matters for its capture, which keeps the window alive past this call.
    loop_.post([released] {});
}

std::vector<std::string> Win32WindowSet::labels() const {
    std::vector<std::string> labels;
    for (const auto& [label, window] : windows_) {
        labels.push_back(label);
    }
    return labels;
}

HostWindow* Win32WindowSet::find_window(std::string_view label) {
    return find(label);
}

Win32WebWindow* Win32WindowSet::find(std::string_view label) {
    // std::less<> compares the view directly, without building a string.
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
}

} // namespace quillarby::desktop::windows_host
