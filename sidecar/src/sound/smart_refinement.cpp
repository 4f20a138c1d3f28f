/*
 * Counts how often each search identity has been polled and reports fewer pending steps each time,
 * until refinement is over.
 */
#include "sound/smart_refinement.h"

#include <algorithm>

namespace quillarby::sidecar {

SmartRefinement::Stage SmartRefinement::next(const std::string& identity) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = polls_.try_emplace(identity, 0);
    if (inserted) {
        order_.push_back(identity);
        // Forgets the identity first seen longest ago, even if it was polled recently; it would
        // start again at stage 0.
        if (order_.size() > kRemembered) {
            polls_.erase(order_.front());
            order_.pop_front();
        }
    }
    const int poll = it->second;
    if (poll < kRefiningPolls) {
        it->second = poll + 1;
    }
    switch (poll) {
    case 0:
        return {true, {"query_expansion", "semantic_model"}};
    case 1:
        return {true, {"semantic_model"}};
    case 2:
        return {true, {}};
    default:
        return {false, {}};
    }
}

bool too_short_for_smart_search(std::string_view query) {
    const auto begin = query.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) {
        return true;
    }
    const auto trimmed = query.substr(begin, query.find_last_not_of(" \t\r\n") - begin + 1);
    // Sizes are in bytes, so the ASCII test matters: "ab" is too short, but "é", also two bytes,
    // is not.
    return trimmed.size() <= 2 && std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x80;
           });
}

} // namespace quillarby::sidecar
