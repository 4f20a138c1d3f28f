/*
 * Reads the query parameters of a search into a SearchRequest and ties its page cursors to that
 * search. parse_search_request checks the parameters, hashes those that shape the result into
 * `identity`, and only then decodes the cursor, because the cursor is compared with that identity.
 * parse_search_scope does the shared part and can be called alone. Parameters that are absent or
 * empty mostly keep their defaults, while bad values throw ValidationError naming the parameter.
 */
#include "sound/search_request.h"

#include "http/validation.h"
#include "sound/sound_columns.h"

#include <charconv>

namespace quillarby::sidecar {

namespace {

[[noreturn]] void invalid(std::string_view name, const std::string& why, const char* type) {
    throw ValidationError(why, {"query", name}, type);
}

// The whole text has to be a decimal number within 64 bits: "-5" is read, while "", "+5", " 5",
// "5x" and anything out of range give nullopt.
std::optional<std::int64_t> parse_integer(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Absent, empty and "false" all mean off. Only the exact lower-case "true" means on; other
// spellings such as "1" throw.
bool query_flag(const Request& request, std::string_view name) {
    const auto value = request.query(name);
    if (!value || value->empty() || *value == "false") {
        return false;
    }
    if (*value == "true") {
        return true;
    }
    invalid(name, "Input should be a valid boolean", "bool_parsing");
}

/// FNV-1a over the parts, as 16 hex digits.
std::string fingerprint(const std::vector<std::string>& parts) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const auto& part : parts) {
        for (const unsigned char c : part) {
            hash = (hash ^ c) * 0x100000001b3ULL;
        }
        // Ends each part with 0xFF, a byte that UTF-8 text does not contain, so that moving a
        // character between neighbours changes the input: {"ab", "c"} and {"a", "bc"} are hashed
        // as different byte sequences.
        hash = (hash ^ 0xFFu) * 0x100000001b3ULL;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) {
        text[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
    }
    return text;
}

// The order and repeats of the ids are kept, so {3, 7} gives "3,7," and {7, 3} gives "7,3,", two
// different identities. "all" stands for no restriction.
std::string ids_text(const std::optional<std::vector<std::int64_t>>& ids) {
    if (!ids) {
        return "all";
    }
    std::string text;
    for (const auto id : *ids) {
        text += std::to_string(id) + ",";
    }
    return text;
}

} // namespace

std::optional<std::int64_t> query_integer(const Request& request, std::string_view name) {
    const auto value = request.query(name);
    if (!value || value->empty()) {
        return std::nullopt;
    }
    const auto number = parse_integer(*value);
    if (!number) {
        invalid(name, "Input should be a valid integer", "int_parsing");
    }
    return number;
}

SearchScope parse_search_scope(const Request& request) {
    SearchScope scope;
    const auto ids = request.query_all("databaseIds");
    // Without any databaseIds the optional stays unset, which means every database. Unlike the
    // single integer parameters, an empty text in this list is an error.
    if (!ids.empty()) {
        scope.database_ids.emplace();
        for (const auto& text : ids) {
            const auto id = parse_integer(text);
            if (!id) {
                invalid("databaseIds", "Input should be a valid integer", "int_parsing");
            }
            scope.database_ids->push_back(*id);
        }
    }
    scope.database_id = query_integer(request, "databaseId");
    scope.playlist_id = query_integer(request, "playlistId");
    if (auto prefix = request.query("folderPrefix"); prefix && !prefix->empty()) {
        scope.folder_prefix = std::move(*prefix);
    }
    if (auto filters = request.query("filters"); filters && !filters->empty()) {
        // Parsing comes before the move, which leaves the source text unspecified.
        scope.filters = parse_search_filters(*filters);
        scope.filters_text = std::move(*filters);
    }
    return scope;
}

SearchRequest parse_search_request(const Request& request) {
    SearchRequest search;
    search.q = request.query("q").value_or("");
    search.smart = query_flag(request, "smart") || query_flag(request, "semantic");
    if (const auto size = query_integer(request, "pageSize")) {
        if (*size < 1 || *size > kMaxPageSize) {
            invalid("pageSize", "Input should be between 1 and " + std::to_string(kMaxPageSize),
                    "less_than_equal");
        }
        search.page_size = static_cast<int>(*size);
    }
    search.scope = parse_search_scope(request);
    search.shuffle_seed = query_integer(request, "shuffleSeed");
    if (auto sort = request.query("sortBy"); sort && !sort->empty()) {
        if (*sort != "score" && find_sound_column(*sort) == nullptr) {
            invalid("sortBy", "Unknown sort column " + *sort, "value_error");
        }
        search.sort_by = std::move(*sort);
    }
    if (auto direction = request.query("sortDir"); direction && !direction->empty()) {
        if (*direction != "asc" && *direction != "desc") {
            invalid("sortDir", "Input should be 'asc' or 'desc'", "literal_error");
        }
        search.descending = *direction == "desc";
    }
    // A parameter that changes which sounds match or their order belongs in this list; left out, a
    // cursor from one search would be accepted by another. The page size is not part of it, so a
    // client may change it between pages. The order of the parts matters too, since changing it
    // gives other identities and makes cursors already handed out fail.
    search.identity = fingerprint(
        {search.q, search.smart ? "smart" : "plain", ids_text(search.scope.database_ids),
         search.scope.database_id ? std::to_string(*search.scope.database_id) : "",
         search.scope.playlist_id ? std::to_string(*search.scope.playlist_id) : "",
         search.scope.folder_prefix.value_or(""), search.scope.filters_text,
         search.shuffle_seed ? std::to_string(*search.shuffle_seed) : "",
         search.sort_by.value_or(""), search.descending ? "desc" : "asc",
         request.query("libraryId").value_or("")});
    if (auto cursor = request.query("cursor"); cursor && !cursor->empty()) {
        search.offset = decode_search_cursor(*cursor, search.identity);
    }
    return search;
}

std::string encode_search_cursor(std::int64_t offset, std::string_view identity) {
    return std::string(identity) + "." + std::to_string(offset);
}

std::int64_t decode_search_cursor(std::string_view cursor, std::string_view identity) {
    // Splits at the last dot, so "0123456789abcdef.200" gives that identity and offset 200.
    // Without a dot the offset is empty and the first check throws, so `dot` is a real position by
    // the time the identity is compared.
    const auto dot = cursor.rfind('.');
    const auto offset =
        dot == std::string_view::npos ? std::nullopt : parse_integer(cursor.substr(dot + 1));
    if (!offset || *offset < 0) {
        invalid("cursor", "The cursor is not one this sidecar issued", "value_error");
    }
    if (cursor.substr(0, dot) != identity) {
        invalid("cursor", "The cursor belongs to another search", "value_error");
    }
    return *offset;
}

} // namespace quillarby::sidecar
