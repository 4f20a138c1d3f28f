/*
 * Parses JSON through a chain of SAX handlers: the parser's events enter the nesting limit, pass
 * through the duplicate-key check and end in the library's own document builder. A handler that
 * returns false stops the parse, and the caller then gets no value instead of a partly built one.
 */
#include "strict_json.h"

#include "json_document.h"
#include "json_nesting_limit.h"

#include <set>
#include <string>
#include <vector>

namespace quillarby::desktop::updater {
namespace {

// Passes every event on to `Inner` and stops the parse at a key already seen in its object.
template <class Inner> class DuplicateKeyRefusingSax {
public:
    using json = nlohmann::json;
    explicit DuplicateKeyRefusingSax(Inner& inner) : inner_(inner) {}

    bool null() { return inner_.null(); }
    bool boolean(bool value) { return inner_.boolean(value); }
    bool number_integer(json::number_integer_t value) { return inner_.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return inner_.number_unsigned(value); }
    bool number_float(json::number_float_t value, const json::string_t& text) {
        return inner_.number_float(value, text);
    }
    bool string(json::string_t& value) { return inner_.string(value); }
    bool binary(json::binary_t& value) { return inner_.binary(value); }
    bool key(json::string_t& name) {
        if (open_.empty() || !open_.back().insert(name).second) {
            return false;
        }
        return inner_.key(name);
    }
    // Each object gets its own set on the stack, so {"a": {"a": 1}} passes while {"a": 1, "a": 2}
    // stops at the second key. Arrays need no set, since objects inside them push their own.
    bool start_object(std::size_t elements) {
        open_.emplace_back();
        return inner_.start_object(elements);
    }
    bool start_array(std::size_t elements) { return inner_.start_array(elements); }
    bool end_object() {
        if (!open_.empty()) {
            open_.pop_back();
        }
        return inner_.end_object();
    }
    bool end_array() { return inner_.end_array(); }
    bool parse_error(std::size_t position, const std::string& token, const json::exception& error) {
        return inner_.parse_error(position, token, error);
    }

private:
    Inner& inner_;
    std::vector<std::set<std::string>> open_;
};

} // namespace

std::optional<nlohmann::json> parse_json_without_duplicate_keys(std::string_view text) {
    // Checked by hand because the library's parser would skip a leading UTF-8 mark silently.
    if (starts_with_byte_order_mark(text)) {
        return std::nullopt;
    }
    using DocumentBuilder = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;
    nlohmann::json value;
    // False turns the builder's exceptions off; it records an error instead, which `is_errored`
    // reports below.
    DocumentBuilder builder(value, false);
    DuplicateKeyRefusingSax<DocumentBuilder> unique_keys(builder);
    NestingLimitedSax<nlohmann::json, DuplicateKeyRefusingSax<DocumentBuilder>> limited(
        unique_keys);
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &limited) || builder.is_errored()) {
        return std::nullopt;
    }
    return value;
}

} // namespace quillarby::desktop::updater
