/*
 * Turns a page's request to drag files into a platform drag and reports its outcome. The decoded
 * arguments are checked first, and a bad one is answered at once without touching the drag source.
 * The source's completion callback later builds one JSON object, which serves both the optional
 * event and the reply.
 */
#include "drag_out.h"

#include <exception>
#include <memory>
#include <utility>

namespace quillarby::desktop {

void from_json(const nlohmann::json& args, DragOutArguments& out) {
    read_argument(args, "item", out.items);
    read_argument(args, "image", out.image);
    read_argument(args, "mode", out.mode);
    read_argument(args, "onEvent", out.on_event);
}

nlohmann::ordered_json drag_out_end_json(const DragOutEnd& end) {
    // Any result other than dropped is reported as "Cancelled".
    return {{"result", end.result == DragOutResult::dropped ? "Dropped" : "Cancelled"},
            {"cursorPos", {{"x", end.position.x}, {"y", end.position.y}}}};
}

DragOutBody drag_out_operation(DragOutSource& source, EventEmitter& events, EventLoop& loop) {
    return [&source, &events, &loop](const CommandCaller& caller, DragOutArguments args,
                                     Reply reply) {
        if (args.items.empty()) {
            reply.fail("No files to drag");
            return;
        }
        // One empty path rejects the whole request, so a drag never starts with only part of the
        // list.
        for (const auto& item : args.items) {
            if (item.empty()) {
                reply.fail("A dragged file's path is empty");
                return;
            }
        }
        // An absent mode passes as a copy; the comparison is exact, so "Copy" is refused.
        if (args.mode && *args.mode != "copy") {
            reply.fail("Unsupported drag mode: " + *args.mode);
            return;
        }
        // std::function needs a copyable callable, and the completion callback and the posted task
        // must both reach this one reply, hence the shared pointer.
        auto shared_reply = std::make_shared<Reply>(std::move(reply));
        source.start_drag(caller.window_label,
                          DragOutRequest{std::move(args.items), std::move(args.image).value_or("")},
                          [&events, &loop, label = caller.window_label,
                           event = std::move(args.on_event), shared_reply](Result<DragOutEnd> end) {
                              if (!end) {
                                  shared_reply->fail(end.error());
                                  return;
                              }
                              auto payload = drag_out_end_json(*end);
                              if (event && !event->empty()) {
                                  try {
                                      // Plain json sorts its keys, so the event holds cursorPos
                                      // before result, while the ordered reply keeps result first.
                                      events.emit_to(label, *event, nlohmann::json(payload));
                                  } catch (const std::exception&) {
                                      // The page still learns the outcome from the reply.
                                  }
                              }
                              loop.post([shared_reply, payload = std::move(payload)] {
                                  shared_reply->succeed(payload);
                              });
                          });
    };
}

void register_drag_out_operation(HostCore& core, DragOutSource& source) {
    core.register_operation<DragOutArguments>(
        "drag:start_drag", CommandMode::posted,
        drag_out_operation(source, core.services().events, core.services().loop));
}

} // namespace quillarby::desktop
