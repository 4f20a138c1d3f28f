#pragma once
// GoogleTest comparison and output for the desktop's `Result` values (the library compares
// results with a value only).

#include "result.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tl {

inline bool operator==(const expected<void, std::string>& left,
                       const expected<void, std::string>& right) {
    if (left.has_value() != right.has_value()) {
        return false;
    }
    return left.has_value() || left.error() == right.error();
}

inline bool operator!=(const expected<void, std::string>& left,
                       const expected<void, std::string>& right) {
    return !(left == right);
}

template <typename T> void PrintTo(const expected<T, std::string>& result, std::ostream* out) {
    if (!result) {
        *out << "failure \"" << result.error() << "\"";
    } else if constexpr (std::is_void_v<T>) {
        *out << "done";
    } else {
        *out << ::testing::PrintToString(*result);
    }
}

} // namespace tl
