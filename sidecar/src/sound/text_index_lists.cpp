/*
 * Keeps sorted id lists so that an expression already read need not go to the text index again. A
 * request goes through `ids` to `derived`, which looks first in this search's own map, then in the
 * shared cache under the same key and index generation, and runs the query only when both miss. A
 * new list is put in both places. The cache holds lists packed as byte strings and guards its
 * entries with a mutex, while the per-search map holds them unpacked and has no lock.
 */
#include "sound/text_index_lists.h"


namespace quillarby::sidecar {

// Each gap is cut into groups of 7 bits, lowest first, with the high bit set while more follow.
// Ids 5 and 300 give gaps 5 and 295, stored as the bytes 05, A7 02.
std::string packed_ids(const IdList& ids) {
    std::string packed;
    packed.reserve(ids.size() + 8);
    std::uint64_t previous = 0;
    for (const auto id : ids) {
        // Ids are ascending; the first gap is from 0 (row ids are never negative).
        std::uint64_t gap = static_cast<std::uint64_t>(id) - previous;
        previous = static_cast<std::uint64_t>(id);
        while (gap >= 0x80) {
            packed.push_back(static_cast<char>((gap & 0x7F) | 0x80));
            gap >>= 7;
        }
        packed.push_back(static_cast<char>(gap));
    }
    return packed;
}

IdList unpacked_ids(std::string_view packed) {
    IdList ids;
    // An id takes at least one byte, so the packed size is an upper bound for the number of ids.
    ids.reserve(packed.size());
    std::uint64_t value = 0;
    std::uint64_t gap = 0;
    unsigned shift = 0;
    for (const char c : packed) {
        const auto byte = static_cast<unsigned char>(c);
        gap |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) != 0) {
            shift += 7;
            continue;
        }
        value += gap;
        ids.push_back(static_cast<std::int64_t>(value));
        gap = 0;
        shift = 0;
    }
    return ids;
}

std::size_t IdListCache::bytes_of(const Entry& entry) {
    return entry.key.size() + entry.packed->size();
}

std::shared_ptr<const IdList> IdListCache::find(const std::string& key, std::uint64_t generation) {
    // The shared pointer keeps the bytes alive once the lock is gone, even if another thread
    // evicts the entry, so the slow unpacking can run outside the lock.
    std::shared_ptr<const std::string> packed;
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->key == key && it->generation == generation) {
                // Moves the node to the front without copying it; eviction takes entries from the
                // back.
                entries_.splice(entries_.begin(), entries_, it);
                packed = entries_.front().packed;
                break;
            }
        }
    }
    return packed ? std::make_shared<const IdList>(unpacked_ids(*packed)) : nullptr;
}

void IdListCache::store(const std::string& key, std::uint64_t generation, const IdList& ids) {
    Entry entry{key, generation, std::make_shared<const std::string>(packed_ids(ids))};
    const std::size_t size = bytes_of(entry);
    if (size > max_bytes_ / 4) {
        return; // one list would push out too many others
    }
    std::lock_guard lock(mutex_);
    // An entry with the same key goes too, so a key is held once and `bytes_` does not count it
    // twice.
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Lists of an older generation are never asked for again.
        if (it->key == key || it->generation != generation) {
            bytes_ -= bytes_of(*it);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    bytes_ += size;
    entries_.push_front(std::move(entry));
    while (bytes_ > max_bytes_ && !entries_.empty()) {
        bytes_ -= bytes_of(entries_.back());
        entries_.pop_back();
    }
}

const IdList* TextIndexLists::kept(const std::string& key) {
    if (const auto it = read_.find(key); it != read_.end()) {
        return it->second.get();
    }
    if (shared_ == nullptr) {
        return nullptr;
    }
    auto ids = shared_->find(key, generation_);
    if (!ids) {
        return nullptr;
    }
    // A hit in the shared cache is unpacked once per search; later look-ups find it in `read_`.
    return read_.emplace(key, std::move(ids)).first->second.get();
}

const IdList& TextIndexLists::keep(std::string key, IdList ids) {
    auto kept = std::make_shared<const IdList>(std::move(ids));
    if (shared_ != nullptr) {
        shared_->store(key, generation_, *kept);
    }
    // The map holds pointers to the lists, so a returned reference stays valid while other keys
    // are added.
    return *read_.insert_or_assign(std::move(key), std::move(kept)).first->second;
}

const IdList& TextIndexLists::ids(std::string_view table, const std::string& expression) {
    // The line break parts table from expression, so equal expressions on different tables get
    // different keys.
    std::string key(table);
    key += '\n';
    key += expression;
    return derived(key, [&] {
        const std::string name(table);
        return collect_ids(
            db_,
            "SELECT count(quillarby_collect_id(?1, rowid)) FROM " + name + " WHERE " + name +
                " MATCH ?2",
            [&](Statement& statement) { statement.bind(2, std::string_view(expression)); });
    });
}

} // namespace quillarby::sidecar
