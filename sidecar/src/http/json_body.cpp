/*
 * Reads JSON text into a document through the parser's event interface instead of its ready-made
 * tree builder, so that nesting can be refused while parsing. read_json() turns away blank input,
 * then lets the parser drive DepthLimitedBuilder, which writes straight into the caller's root. An
 * event that returns false ends the parse, and the reason is left in error_.
 */
#include "http/json_body.h"

#include <optional>
#include <vector>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

/// Builds the document from parser events, keeping one pointer per open container, and stops
/// the parse at the first container past the depth limit.
class DepthLimitedBuilder {
public:
    explicit DepthLimitedBuilder(json& root) : root_(root) {}

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(json::number_integer_t value) { return add(value); }
    bool number_unsigned(json::number_unsigned_t value) { return add(value); }
    bool number_float(json::number_float_t value, const json::string_t&) { return add(value); }
    bool string(json::string_t& value) { return add(std::move(value)); }
    // The event interface requires this member, though JSON text has no binary values.
    bool binary(json::binary_t& value) { return add(json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t& name) {
        // The key waits here for the value that follows. A nested object may overwrite it, since
        // that object was already placed under its own key when it opened.
        pending_key_ = std::move(name);
        return true;
    }

    // Numbers too large for a double, such as 1e999, arrive here as well as syntax errors.
    bool parse_error(std::size_t, const std::string&, const json::exception& error) {
        error_ = JsonReadError{JsonReadError::Kind::Malformed,
                               std::string("JSON decode error: ") + error.what()};
        return false;
    }

    const std::optional<JsonReadError>& error() const { return error_; }

private:
    /// Places a finished value in the open container (or as the root); answers where it went.
    json* place(json&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json& parent = *open_.back();
        if (parent.is_array()) {
            // Growing the array can move its elements, but no pointer in open_ refers to one of
            // them now: an element container is closed before its next sibling is added.
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // A repeated key keeps its last value.
        json& slot = parent[pending_key_];
        slot = std::move(value);
        return &slot;
    }

    bool add(json&& value) {
        place(std::move(value));
        return true;
    }

    bool open(json&& container) {
        // The check comes before the container is placed: with 256 already open, the 257th is
        // refused.
        if (open_.size() >= kMaxJsonDepth) {
            error_ = JsonReadError{JsonReadError::Kind::TooDeep, "JSON nested deeper than " +
                                                                     std::to_string(kMaxJsonDepth) +
                                                                     " levels"};
            return false;
        }
        open_.push_back(place(std::move(container)));
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    json& root_;
    // The path from the root to the innermost open container; its size is the current depth.
    std::vector<json*> open_;
    std::string pending_key_;
    std::optional<JsonReadError> error_;
};

} // namespace

JsonReadResult read_json(std::string_view bytes) {
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return JsonReadError{JsonReadError::Kind::Empty, "The body is empty"};
    }
    json root;
    DepthLimitedBuilder builder(root);
    // The parser is strict by default, so text after the first value is an error too.
    const bool parsed = json::sax_parse(bytes.begin(), bytes.end(), &builder);
    if (!parsed || builder.error()) {
        if (builder.error()) {
            return *builder.error();
        }
        return JsonReadError{JsonReadError::Kind::Malformed, "JSON decode error"};
    }
    return root;
}

} // namespace quillarby::sidecar
