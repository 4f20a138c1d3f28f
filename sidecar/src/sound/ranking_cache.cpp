/*
 * Keeps a small list of shared rankings behind one mutex, most recently used first: a hit moves
 * its entry to the front, and storing past the limit drops the back one.
 */
#include "sound/ranking_cache.h"

namespace quillarby::sidecar {

std::shared_ptr<const Ranking> RankingCache::find(const std::string& key,
                                                  std::uint64_t generation) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == key && it->generation == generation) {
            entries_.splice(entries_.begin(), entries_, it);
            return entries_.front().ranking;
        }
    }
    return nullptr;
}

void RankingCache::store(const std::string& key, std::uint64_t generation,
                         std::shared_ptr<const Ranking> ranking) {
    if (ranking->ids.size() > kMaxIds) {
        return;
    }
    std::lock_guard lock(mutex_);
    // Removes the key's entry of whatever generation, so a key has at most one entry.
    entries_.remove_if([&](const Entry& entry) { return entry.key == key; });
    entries_.push_front({key, generation, std::move(ranking)});
    if (entries_.size() > kEntries) {
        entries_.pop_back();
    }
}

} // namespace quillarby::sidecar
