/*
 * Turns one tray menu choice into its effect on the program. The registered command runs
 * tray_menu_action, which hands the arguments to choose_tray_menu_action; that function only
 * validates, answering an exit marker, a JSON payload or a failure, and touches no window. The
 * command body then either runs the exit steps or shows the main window and emits the payload to
 * it. No state is kept here between calls.
 */
#include "tray_menu_action.h"

#include "host_core.h"
#include "main_window.h"

#include <algorithm>
#include <array>
#include <exception>

namespace quillarby::desktop {
namespace {

constexpr std::string_view kLargestId = "18446744073709551615";

constexpr std::array<std::string_view, 5> kModuleIds{"chat", "plugins", "sound_library",
                                                     "project_library", "tools"};

// Actions that carry an item id and its label.
constexpr std::array<std::string_view, 3> kItemActions{"chat", "folder", "playlist"};
// Actions that carry nothing but themselves.
constexpr std::array<std::string_view, 5> kPlainActions{"plugins", "updates", "new-chat",
                                                        "feedback", "check-update"};

bool one_of(std::string_view text, const auto& list) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

void emit_tray_menu_action(HostCore& core, const TrayMenuActionPayload& payload) {
    core.services().events.emit_to(kMainWindowLabel, kTrayMenuActionEvent, payload);
}

// The window state is saved and the sidecar shut down before the exit is requested. A main window
// that is not found or a sidecar that is not set is skipped, and the exit is still requested.
void exit_sequence(HostCore& core) {
    if (HostWindow* main = core.services().windows.find_window(kMainWindowLabel)) {
        core.save_main_window_state(*main);
    }
    if (core.seams().sidecar != nullptr) {
        core.seams().sidecar->shutdown();
    }
    core.request_exit(0);
}

} // namespace

// The name and signature follow nlohmann's conversion convention, and the camelCase keys are the
// contract with the sender.
void from_json(const nlohmann::json& args, TrayMenuActionArguments& out) {
    read_argument(args, "action", out.action);
    read_argument(args, "itemId", out.item_id);
    read_argument(args, "itemLabel", out.item_label);
}

bool is_positive_id(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    // A lone "+" is empty by now and fails here, as do a second sign, a minus and a space.
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // Leading zeros go so that length can stand for magnitude: "+0042" becomes "42". For zeros
    // alone the search gives npos, which min turns into the whole length, leaving an empty text
    // that is refused.
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
    if (text.empty() || text.size() > kLargestId.size()) {
        return false;
    }
    // Digit strings of equal length sort as text just as they do as numbers, so no conversion that
    // could overflow is needed: 18446744073709551616 also has 20 digits and fails on its last one,
    // 6 against 5.
    return text.size() < kLargestId.size() || text <= kLargestId;
}

bool is_tray_module_id(std::string_view text) {
    return one_of(text, kModuleIds);
}

Result<TrayMenuChoice> choose_tray_menu_action(const TrayMenuActionArguments& args) {
    const std::string& action = args.action;
    if (action == "exit") {
        return TrayMenuExit{};
    }
    TrayMenuActionPayload payload = nlohmann::json::object();
    payload["action"] = action;
    if (one_of(action, kItemActions)) {
        if (!args.item_id || !is_positive_id(*args.item_id)) {
            return failure(std::string(kInvalidTrayMenuAction));
        }
        // The id goes on as it was written, so "+007" is not normalised to "7".
        payload["itemId"] = *args.item_id;
        // A missing label is sent as JSON null, so the key is present for each item action.
        payload["itemLabel"] = args.item_label ? nlohmann::json(*args.item_label) : nullptr;
        return payload;
    }
    if (action == "module") {
        if (!args.item_id || !is_tray_module_id(*args.item_id)) {
            return failure(std::string(kInvalidTrayMenuAction));
        }
        payload["itemId"] = *args.item_id;
        return payload;
    }
    if (one_of(action, kPlainActions)) {
        return payload;
    }
    return failure(std::string(kInvalidTrayMenuAction));
}

CommandResult tray_menu_action(HostCore& core, TrayMenuService& tray,
                               const TrayMenuActionArguments& args) {
    tray.close_tray_menu();
    auto choice = choose_tray_menu_action(args);
    if (!choice) {
        return failure(choice.error());
    }
    if (std::holds_alternative<TrayMenuExit>(*choice)) {
        exit_sequence(core);
        return nullptr;
    }
    // The window is shown before the event goes out, so an emit that throws fails the command with
    // the window already asked to show.
    core.show_main_window();
    try {
        emit_tray_menu_action(core, std::get<TrayMenuActionPayload>(*choice));
    } catch (const std::exception& error) {
        return failure(error.what());
    }
    return nullptr;
}

// The handler captures both references, so `core` and `tray` must outlive the registered command.
void register_tray_menu_action(HostCore& core, TrayMenuService& tray) {
    core.register_command_body<TrayMenuActionArguments>(
        "tray_menu_action",
        [&core, &tray](const CommandCaller&, const TrayMenuActionArguments& args) {
            return tray_menu_action(core, tray, args);
        });
}

} // namespace quillarby::desktop
