#pragma once
// How deep a decoded JSON value nests, counted without recursion (the value may be deep).

#include <algorithm>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace quillarby::fuzz {

/// The deepest nesting of arrays and objects in `value`; a scalar is 0.
inline std::size_t json_depth(const nlohmann::json& value) {
    std::size_t deepest = 0;
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) {
            continue;
        }
        deepest = std::max(deepest, depth + 1);
        for (const nlohmann::json& child : *node) {
            pending.emplace_back(&child, depth + 1);
        }
    }
    return deepest;
}

} // namespace quillarby::fuzz
