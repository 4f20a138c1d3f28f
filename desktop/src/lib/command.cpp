#include "command.h"

#include <utility>

namespace quillarby::desktop {
namespace {

std::string compact(const auto& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

Reply::Reply(std::string command, ReplyCallback callback)
    : command_(std::move(command)), callback_(std::move(callback)) {}

Reply::Reply(Reply&& other) noexcept
    : command_(std::move(other.command_)), callback_(std::exchange(other.callback_, nullptr)) {}

Reply::~Reply() {
    if (callback_) {
        fail("Command " + command_ + " ended without a reply");
    }
}

void Reply::succeed(const nlohmann::json& value) {
    answer({true, compact(value)});
}

void Reply::succeed(const nlohmann::ordered_json& value) {
    answer({true, compact(value)});
}

void Reply::fail(std::string_view error_text) {
    answer({false, compact(nlohmann::json(std::string(error_text)))});
}

void Reply::answer(CommandOutcome outcome) {
    if (auto callback = std::exchange(callback_, nullptr)) {
        callback(std::move(outcome));
    }
}

CommandArgs::CommandArgs(std::string command, nlohmann::json args)
    : command_(std::move(command)), args_(std::move(args)) {}

const nlohmann::json* CommandArgs::find(std::string_view key) const {
    if (!args_.is_object()) {
        return nullptr;
    }
    const auto found = args_.find(std::string(key));
    return found == args_.end() ? nullptr : &*found;
}

const nlohmann::json& CommandArgs::require(std::string_view key) const {
    const auto* value = find(key);
    if (value == nullptr) {
        throw ArgumentError("Command " + command_ + ": argument \"" + std::string(key) +
                            "\" is missing");
    }
    return *value;
}

void CommandArgs::wrong_type(std::string_view key, std::string_view expected) const {
    throw ArgumentError("Command " + command_ + ": argument \"" + std::string(key) + "\" must be " +
                        std::string(expected));
}

std::string CommandArgs::text(std::string_view key) const {
    const auto& value = require(key);
    if (!value.is_string()) {
        wrong_type(key, "a string");
    }
    return value.get<std::string>();
}

std::filesystem::path CommandArgs::path(std::string_view key) const {
    return path_from_utf8(text(key));
}

double CommandArgs::number(std::string_view key) const {
    const auto& value = require(key);
    if (!value.is_number()) {
        wrong_type(key, "a number");
    }
    return value.get<double>();
}

std::optional<std::string> CommandArgs::optional_text(std::string_view key) const {
    const auto* value = find(key);
    if (value == nullptr || value->is_null()) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        wrong_type(key, "a string or null");
    }
    return value->get<std::string>();
}

std::vector<std::string> CommandArgs::text_list(std::string_view key) const {
    const auto& value = require(key);
    std::vector<std::string> texts;
    if (value.is_array()) {
        for (const auto& element : value) {
            if (!element.is_string()) {
                break;
            }
            texts.push_back(element.get<std::string>());
        }
    }
    if (!value.is_array() || texts.size() != value.size()) {
        wrong_type(key, "a list of strings");
    }
    return texts;
}

std::vector<std::filesystem::path> CommandArgs::path_list(std::string_view key) const {
    std::vector<std::filesystem::path> paths;
    for (const auto& text : text_list(key)) {
        paths.push_back(path_from_utf8(text));
    }
    return paths;
}

std::map<std::string, std::vector<std::string>>
CommandArgs::text_list_map(std::string_view key) const {
    const auto& value = require(key);
    if (!value.is_object()) {
        wrong_type(key, "an object of string lists");
    }
    std::map<std::string, std::vector<std::string>> lists;
    for (const auto& [member, chords] : value.items()) {
        auto& list = lists[member];
        if (!chords.is_array()) {
            wrong_type(key, "an object of string lists");
        }
        for (const auto& chord : chords) {
            if (!chord.is_string()) {
                wrong_type(key, "an object of string lists");
            }
            list.push_back(chord.get<std::string>());
        }
    }
    return lists;
}

} // namespace quillarby::desktop
