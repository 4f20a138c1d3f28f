#pragma once
// The query of GET /sound-library/search (and the parts /facets shares), read and checked.

#include "http/request.h"
#include "sound/search_filters.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillarby::sidecar {

struct SearchScope {
    /// `databaseIds` (repeated) and `databaseId`; nothing = every database.
    std::optional<std::vector<std::int64_t>> database_ids;
    std::optional<std::int64_t> database_id;
    std::optional<std::int64_t> playlist_id;
    std::optional<std::string> folder_prefix;
    std::vector<ColumnFilter> filters;
    /// The filters as sent (part of the search's identity).
    std::string filters_text;
};

struct SearchRequest {
    std::string q;
    bool smart = false;
    std::int64_t offset = 0;
    int page_size = 100;
    SearchScope scope;
    std::optional<std::int64_t> shuffle_seed;
    /// A column id or "score"; nothing = relevance with text, name without.
    std::optional<std::string> sort_by;
    bool descending = false;
    /// Identifies the search apart from its page: cursors carry it.
    std::string identity;
};

inline constexpr int kMaxPageSize = 1000;

/// Reads every parameter; bad ones throw ValidationError at ["query", name].
SearchRequest parse_search_request(const Request& request);
/// The scope parameters alone (facets).
SearchScope parse_search_scope(const Request& request);

/// The opaque cursor of the page that starts at `offset` of the search `identity`.
std::string encode_search_cursor(std::int64_t offset, std::string_view identity);
/// The offset in a cursor; a cursor that is malformed or belongs to another search throws
/// ValidationError at ["query", "cursor"].
std::int64_t decode_search_cursor(std::string_view cursor, std::string_view identity);

/// An integer query parameter (ValidationError at ["query", name] when not one).
std::optional<std::int64_t> query_integer(const Request& request, std::string_view name);

} // namespace quillarby::sidecar
