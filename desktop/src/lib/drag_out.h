#pragma once
// Dragging files out of a window to other programs: the "drag:start_drag" operation. The page
// passes `item` (the files' paths, at least one), optionally `image` (a PNG picture for the
// drag, as base64 or a data URL), `mode` ("copy", the only mode) and `onEvent` (the name of an
// event that the calling page listens to). The platform runs the drag; when it ends, the page
// gets the event `{result: "Dropped" | "Cancelled", cursorPos: {x, y}}` (`onEvent`, to the
// calling window only) and then the same object as the operation's reply. A drop back onto the
// program's own window counts as "Dropped"; its page sees it as a file drop (`drag-drop`) with
// the same paths.

#include "command.h"
#include "event_emitter.h"
#include "host_core.h"
#include "host_types.h"
#include "platform.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop {

enum class DragOutResult { dropped, cancelled };

/// How a drag ended: the result and the pointer on the screen (physical pixels).
struct DragOutEnd {
    DragOutResult result = DragOutResult::cancelled;
    PhysicalPosition position;
};

struct DragOutRequest {
    std::vector<std::string> paths;
    /// The picture as the page gave it; empty for the platform's own.
    std::string image;
};

/// The platform's drag of files.
class DragOutSource {
public:
    using Done = std::function<void(Result<DragOutEnd>)>;
    virtual ~DragOutSource() = default;
    /// Starts dragging the files from the window `label`; `done` runs once on the UI thread when
    /// the drag ends, or with the error text when it cannot start. Call on the UI thread.
    virtual void start_drag(std::string_view label, DragOutRequest request, Done done) = 0;
};

struct DragOutArguments {
    std::vector<std::string> items;
    std::optional<std::string> image;
    std::optional<std::string> mode;
    std::optional<std::string> on_event;
};
void from_json(const nlohmann::json& args, DragOutArguments& out);

/// The event and reply of an ended drag.
nlohmann::ordered_json drag_out_end_json(const DragOutEnd& end);

using DragOutBody = std::function<void(const CommandCaller&, DragOutArguments, Reply)>;

/// The body of "drag:start_drag" (posted to the event loop: a drag runs a modal loop of its
/// own, which the page's message callback must not hold; it answers when the drag ends). The
/// event is sent before the reply, through the same loop, so a page that awaits the reply has
/// seen the event. `source`, `events` and `loop` must outlive the body.
DragOutBody drag_out_operation(DragOutSource& source, EventEmitter& events, EventLoop& loop);

/// Installs the operation on the core over its events and loop; call before the event loop.
void register_drag_out_operation(HostCore& core, DragOutSource& source);

} // namespace quillarby::desktop
