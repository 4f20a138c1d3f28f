#pragma once
// Decoding of a command's arguments into the struct it declares. Each argument struct has a
// nlohmann `from_json` that reads its members with `read_argument`; `decode_arguments` answers
// the struct or the argument error the pages know:
//   Command <name>: argument "<key>" is missing
//   Command <name>: argument "<key>" must be <a string | a number | …>

#include "result.h"

#include <exception>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop {

/// The arguments of a command that takes none (any arguments are ignored).
struct NoArguments {};
inline void from_json(const nlohmann::json&, NoArguments&) {}

/// Raised by `read_argument` inside a `from_json` and turned into the error text by
/// `decode_arguments`; it never leaves the decoding.
struct ArgumentProblem : std::exception {
    std::string key;
    /// What the argument must be; empty when it is missing.
    std::string_view expected;
    ArgumentProblem(std::string_view key_, std::string_view expected_)
        : key(key_), expected(expected_) {}
    const char* what() const noexcept override { return "command argument problem"; }
};

/// The JSON shape each argument type accepts, and its name in the error text.
template <typename T> struct ArgumentShape;

template <> struct ArgumentShape<std::string> {
    static constexpr std::string_view name = "a string";
    static bool admits(const nlohmann::json& value) { return value.is_string(); }
};

template <> struct ArgumentShape<double> {
    static constexpr std::string_view name = "a number";
    static bool admits(const nlohmann::json& value) { return value.is_number(); }
};

template <> struct ArgumentShape<bool> {
    static constexpr std::string_view name = "a boolean";
    static bool admits(const nlohmann::json& value) { return value.is_boolean(); }
};

template <> struct ArgumentShape<std::vector<std::string>> {
    static constexpr std::string_view name = "a list of strings";
    static bool admits(const nlohmann::json& value) {
        if (!value.is_array()) {
            return false;
        }
        for (const auto& element : value) {
            if (!element.is_string()) {
                return false;
            }
        }
        return true;
    }
};

template <> struct ArgumentShape<std::map<std::string, std::vector<std::string>>> {
    static constexpr std::string_view name = "an object of string lists";
    static bool admits(const nlohmann::json& value) {
        if (!value.is_object()) {
            return false;
        }
        for (const auto& member : value) {
            if (!ArgumentShape<std::vector<std::string>>::admits(member)) {
                return false;
            }
        }
        return true;
    }
};

/// Any JSON value, passed on as it is (an event's payload); absent reads as null.
template <> struct ArgumentShape<nlohmann::json> {
    static constexpr std::string_view name = "a JSON value";
    static bool admits(const nlohmann::json&) { return true; }
};

namespace detail {

inline const nlohmann::json* find_argument(const nlohmann::json& args, std::string_view key) {
    if (!args.is_object()) {
        return nullptr;
    }
    const auto found = args.find(key);
    return found == args.end() ? nullptr : &*found;
}

template <typename T> struct OptionalShape {
    static constexpr std::string_view name = ArgumentShape<T>::name;
};
template <> struct OptionalShape<std::string> {
    static constexpr std::string_view name = "a string or null";
};

} // namespace detail

/// Reads the required argument `key` into `out`; a missing or mistyped argument raises
/// `ArgumentProblem`. Use inside `from_json`.
template <typename T> void read_argument(const nlohmann::json& args, std::string_view key, T& out) {
    const nlohmann::json* value = detail::find_argument(args, key);
    if (value == nullptr) {
        if constexpr (std::is_same_v<T, nlohmann::json>) {
            out = nullptr;
            return;
        } else {
            throw ArgumentProblem(key, {});
        }
    }
    if (!ArgumentShape<T>::admits(*value)) {
        throw ArgumentProblem(key, ArgumentShape<T>::name);
    }
    out = value->get<T>();
}

/// Reads an optional argument: absent or null reads as nothing.
template <typename T>
void read_argument(const nlohmann::json& args, std::string_view key, std::optional<T>& out) {
    const nlohmann::json* value = detail::find_argument(args, key);
    if (value == nullptr || value->is_null()) {
        out.reset();
        return;
    }
    if (!ArgumentShape<T>::admits(*value)) {
        throw ArgumentProblem(key, detail::OptionalShape<T>::name);
    }
    out = value->get<T>();
}

/// The text of an argument error of the command `command`.
std::string argument_error_text(std::string_view command, const ArgumentProblem& problem);

/// Decodes the arguments (an object, or null for none) into `Args` with its `from_json`.
template <typename Args>
Result<Args> decode_arguments(std::string_view command, const nlohmann::json& args) {
    try {
        return args.get<Args>();
    } catch (const ArgumentProblem& problem) {
        return failure(argument_error_text(command, problem));
    } catch (const nlohmann::json::exception& error) {
        return failure("Command " + std::string(command) + ": " + error.what());
    }
}

} // namespace quillarby::desktop
