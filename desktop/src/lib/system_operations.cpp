/*
 * Registers the operations through which pages open file dialogs, URLs and folders. A `from_json`
 * overload decodes the arguments of each, the platform does the work, and the outcome becomes the
 * command's answer. The dialogs answer later, from a callback, while the opener operations answer
 * with their return value. The registered lambdas hold references to `dialogs` and `opener`, so
 * both must outlive them.
 */
#include "system_operations.h"

namespace quillarby::desktop {
namespace {

struct DialogArguments {
    nlohmann::json options;
};
void from_json(const nlohmann::json& args, DialogArguments& out) {
    read_argument(args, "options", out.options);
}

struct OpenUrlArguments {
    std::string url;
};
void from_json(const nlohmann::json& args, OpenUrlArguments& out) {
    read_argument(args, "url", out.url);
}

struct RevealArguments {
    std::vector<std::string> paths;
};
void from_json(const nlohmann::json& args, RevealArguments& out) {
    read_argument(args, "paths", out.paths);
}

void register_dialog(CommandDispatcher& dispatcher, FileDialogs& dialogs, std::string name,
                     bool saving) {
    dispatcher.register_operation<DialogArguments>(
        std::move(name), CommandMode::posted,
        [&dialogs, saving](const CommandCaller& caller, const DialogArguments& args, Reply reply) {
            const FileDialogRequest request = file_dialog_request(args.options, saving);
            // The reply outlives this call, as the answer comes from the callback. Shared
            // ownership also keeps the callback copyable, whatever `Reply` itself allows.
            auto shared_reply = std::make_shared<Reply>(std::move(reply));
            dialogs.show_file_dialog(
                caller.window_label, request,
                [request, shared_reply](std::optional<std::vector<std::string>> chosen) {
                    // `chosen` may hold nothing; that too goes through `file_dialog_answer` and is
                    // reported as a success, not as an error.
                    shared_reply->succeed(file_dialog_answer(request, chosen));
                });
        });
}

} // namespace

void register_system_operations(CommandDispatcher& dispatcher, FileDialogs& dialogs,
                                Opener& opener) {
    register_dialog(dispatcher, dialogs, "dialog:open", false);
    register_dialog(dispatcher, dialogs, "dialog:save", true);
    dispatcher.register_operation<OpenUrlArguments>(
        "opener:open_url", CommandMode::posted,
        [&opener](const CommandCaller&, const OpenUrlArguments& args) -> CommandResult {
            if (auto opened = opener.open_url(args.url); !opened) {
                return failure(opened.error());
            }
            return nullptr;
        });
    dispatcher.register_operation<RevealArguments>(
        "opener:reveal_item_in_dir", CommandMode::posted,
        [&opener](const CommandCaller&, const RevealArguments& args) -> CommandResult {
            // Paths shown before a failure stay shown, and those after it are not tried. An empty
            // list succeeds without calling the opener.
            for (const auto& path : args.paths) {
                if (auto shown = opener.reveal_item(path); !shown) {
                    return failure(shown.error());
                }
            }
            return nullptr;
        });
}

} // namespace quillarby::desktop
