#pragma once
// The stand-in's smart search: a few answers of each smart search report that the results are
// still being refined, with the workflow steps that are pending, before the final ranking. The
// count is kept per search (its identity), for the most recent searches only.

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillarby::sidecar {

class SmartRefinement {
public:
    struct Stage {
        bool refining = false;
        std::vector<std::string> pending;
    };

    /// The stage of this answer of the search `identity`; each call is one poll.
    Stage next(const std::string& identity);

    /// Refining answers before the final one.
    static constexpr int kRefiningPolls = 3;
    /// Searches remembered; older ones start over.
    static constexpr std::size_t kRemembered = 512;

private:
    std::mutex mutex_;
    std::unordered_map<std::string, int> polls_;
    std::deque<std::string> order_;
};

/// True for a query that smart search does not take: at most two characters, all ASCII.
bool too_short_for_smart_search(std::string_view query);

} // namespace quillarby::sidecar
