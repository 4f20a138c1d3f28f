#pragma once
// A value or the error text of the step that failed.

#include <string>
#include <utility>
#include <variant>

namespace quillarby::desktop::sidecar {

struct ErrorText {
    std::string text;
};

template <typename T> class OrError {
public:
    OrError(T value) : content_(std::move(value)) {}
    OrError(ErrorText error) : content_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(content_); }
    T& value() { return std::get<T>(content_); }
    const T& value() const { return std::get<T>(content_); }
    const std::string& error() const { return std::get<ErrorText>(content_).text; }

private:
    std::variant<T, ErrorText> content_;
};

} // namespace quillarby::desktop::sidecar
