/*
 * Maps each step of a file drag to its page event's name and JSON payload; the two switches cover
 * the same kinds, so a new kind needs a case in both.
 */
#include "file_drop.h"

namespace quillarby::desktop {
namespace {

nlohmann::json position_json(PhysicalPosition position) {
    return {{"x", position.x}, {"y", position.y}};
}

} // namespace

std::string_view file_drop_event_name(FileDropKind kind) {
    switch (kind) {
    case FileDropKind::enter:
        return "drag-enter";
    case FileDropKind::over:
        return "drag-over";
    case FileDropKind::drop:
        return "drag-drop";
    case FileDropKind::leave:
        break;
    }
    return "drag-leave";
}

nlohmann::json file_drop_payload(const FileDropEvent& event) {
    switch (event.kind) {
    case FileDropKind::enter:
    case FileDropKind::drop:
        return {{"paths", event.paths}, {"position", position_json(event.position)}};
    // No paths are sent while the pointer moves, so a page that needs them then has to keep those
    // from drag-enter.
    case FileDropKind::over:
        return {{"position", position_json(event.position)}};
    case FileDropKind::leave:
        break;
    }
    return nullptr;
}

} // namespace quillarby::desktop
