#pragma once
// One lock per sound, so that the edits of one sound's file (renames, WAVE rewrites) and their
// index changes happen one after the other, never interleaved.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

namespace quillarby::sidecar {

class AssetEditLocks {
public:
    /// Holds the lock of one sound while it lives.
    class Held {
    public:
        Held(AssetEditLocks& locks, std::int64_t asset_id);
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        AssetEditLocks& locks_;
        std::int64_t asset_id_;
    };

    /// Waits for the sound's lock.
    Held lock(std::int64_t asset_id) { return Held(*this, asset_id); }

    /// Edits waiting for this sound's lock now (tests watch it to know an edit is held back).
    std::size_t waiting(std::int64_t asset_id) const;

private:
    struct Entry {
        bool held = false;
        std::size_t waiting = 0;
    };

    mutable std::mutex mutex_;
    std::condition_variable released_;
    /// Only sounds being edited or waited for have an entry.
    std::map<std::int64_t, Entry> entries_;
};

} // namespace quillarby::sidecar
