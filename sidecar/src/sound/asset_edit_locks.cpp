/*
 * Serialises the edits of one sound: a holder marks the sound's map entry as held, and its
 * destructor clears the mark and wakes the waiters, which recheck their own entry.
 */
#include "sound/asset_edit_locks.h"

namespace quillarby::sidecar {

AssetEditLocks::Held::Held(AssetEditLocks& locks, std::int64_t asset_id)
    : locks_(locks), asset_id_(asset_id) {
    std::unique_lock lock(locks_.mutex_);
    Entry& entry = locks_.entries_[asset_id];
    ++entry.waiting;
    locks_.released_.wait(lock, [&] { return !entry.held; });
    --entry.waiting;
    entry.held = true;
}

AssetEditLocks::Held::~Held() {
    {
        std::lock_guard lock(locks_.mutex_);
        const auto found = locks_.entries_.find(asset_id_);
        found->second.held = false;
        // Waiters keep a reference to this entry across the wait, so it must outlive them.
        if (found->second.waiting == 0) {
            locks_.entries_.erase(found);
        }
    }
    locks_.released_.notify_all();
}

std::size_t AssetEditLocks::waiting(std::int64_t asset_id) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(asset_id);
    return found == entries_.end() ? 0 : found->second.waiting;
}

} // namespace quillarby::sidecar
