#pragma once
// The sorted id lists of text-index expressions (a word's hits, a name part's hits), each read
// once per search and, with a shared cache, kept while the index is unchanged: a search typed
// on, a filter or an order added to it, reads again only the words it has not read yet.

#include "sound/id_collection.h"
#include "store/database.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace quillarby::sidecar {

/// An ascending id list in little room: the gaps between ids as variable-length numbers (a
/// byte each where the ids lie dense).
std::string packed_ids(const IdList& ids);
IdList unpacked_ids(std::string_view packed);

/// Lists kept across searches, packed, the most recently used first, up to a size in bytes; a
/// list of another index generation is never handed out.
class IdListCache {
public:
    explicit IdListCache(std::size_t max_bytes = kDefaultBytes) : max_bytes_(max_bytes) {}

    std::shared_ptr<const IdList> find(const std::string& key, std::uint64_t generation);
    void store(const std::string& key, std::uint64_t generation, const IdList& ids);

    /// 48 MiB: some three hundred lists of 100,000 hits in a million sounds.
    static constexpr std::size_t kDefaultBytes = 48u << 20;

private:
    struct Entry {
        std::string key;
        std::uint64_t generation;
        std::shared_ptr<const std::string> packed;
    };
    static std::size_t bytes_of(const Entry& entry);

    std::size_t max_bytes_;
    std::size_t bytes_ = 0;
    std::mutex mutex_;
    std::list<Entry> entries_;
};

/// The lists one search reads.
class TextIndexLists {
public:
    explicit TextIndexLists(Database& db, IdListCache* shared = nullptr,
                            std::uint64_t generation = 0)
        : db_(db), shared_(shared), generation_(generation) {}

    /// The ids (ascending) the expression matches in `table` ("sound_assets_fts",
    /// "sound_name_parts").
    const IdList& ids(std::string_view table, const std::string& expression);

    /// A list worked out from others, kept under `key` like them: `work()` runs only when it is
    /// kept nowhere yet.
    template <class Work> const IdList& derived(const std::string& key, Work&& work) {
        if (const IdList* found = kept(key)) {
            return *found;
        }
        return keep(key, std::forward<Work>(work)());
    }

    /// The list kept under `key` (by this search or, unchanged index, an earlier one), or
    /// nullptr: nothing is read.
    const IdList* kept(const std::string& key);

    Database& db() { return db_; }

private:
    const IdList& keep(std::string key, IdList ids);

    Database& db_;
    IdListCache* shared_;
    std::uint64_t generation_;
    std::map<std::string, std::shared_ptr<const IdList>, std::less<>> read_;
};

} // namespace quillarby::sidecar
