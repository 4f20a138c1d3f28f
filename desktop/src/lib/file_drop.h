#pragma once
// Files dragged over a window from other programs. The platform reports the drag's steps of a
// window whose definition enables file drops; the core hands them to that window's page as the
// events `drag-enter`, `drag-over`, `drag-drop` and `drag-leave`.

#include "host_types.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop {

enum class FileDropKind { enter, over, drop, leave };

struct FileDropEvent {
    FileDropKind kind = FileDropKind::enter;
    /// The dragged files (enter and drop).
    std::vector<std::string> paths;
    /// The pointer within the window's content, physical pixels (enter, over and drop).
    PhysicalPosition position;
    bool operator==(const FileDropEvent&) const = default;
};

/// The page event of the step: "drag-enter", "drag-over", "drag-drop" or "drag-leave".
std::string_view file_drop_event_name(FileDropKind kind);

/// The event's payload: `{paths, position: {x, y}}` for enter and drop, `{position}` for over,
/// null for leave.
nlohmann::json file_drop_payload(const FileDropEvent& event);

} // namespace quillarby::desktop
