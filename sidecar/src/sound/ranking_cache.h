#pragma once
// The full ranking of recent text searches, so that their next pages (and the repeated polls of
// a search being refined) are cut from it instead of ranking every match again. An entry holds
// only while the index is unchanged: it carries the index generation it was made in.

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillarby::sidecar {

struct Ranking {
    /// Every matching sound, best first (or in the requested order).
    std::vector<std::int64_t> ids;
    std::vector<double> strength;
    /// How many sounds match, when `ids` holds only the start of the order (its first pages).
    std::optional<std::int64_t> partial_total;

    std::int64_t total() const {
        return partial_total.value_or(static_cast<std::int64_t>(ids.size()));
    }
};

class RankingCache {
public:
    /// The ranking stored for `key` in this index generation, or nullptr.
    std::shared_ptr<const Ranking> find(const std::string& key, std::uint64_t generation);
    void store(const std::string& key, std::uint64_t generation,
               std::shared_ptr<const Ranking> ranking);

    static constexpr std::size_t kEntries = 32;
    /// Rankings longer than this are not kept (memory).
    static constexpr std::size_t kMaxIds = 250000;

private:
    struct Entry {
        std::string key;
        std::uint64_t generation;
        std::shared_ptr<const Ranking> ranking;
    };
    std::mutex mutex_;
    std::list<Entry> entries_; // most recent first
};

} // namespace quillarby::sidecar
