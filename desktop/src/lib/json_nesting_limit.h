#pragma once
// A bound on how deep arrays and objects may nest in JSON that comes from outside the program
// (pages, files, other processes), checked while the parser reads the text. Code that copies,
// compares or writes a JSON value recurses once per level, so an unbounded document could
// exhaust the stack long after it was parsed.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace quillarby::desktop {

/// The deepest nesting of arrays and objects that the program reads; no document of its own
/// comes near it.
inline constexpr std::size_t kMaxJsonNesting = 256;

/// A SAX handler that passes every event on to `Inner` and stops the parse as soon as arrays and
/// objects nest deeper than `kMaxJsonNesting`.
template <class BasicJson, class Inner> class NestingLimitedSax {
public:
    using number_integer_t = typename BasicJson::number_integer_t;
    using number_unsigned_t = typename BasicJson::number_unsigned_t;
    using number_float_t = typename BasicJson::number_float_t;
    using string_t = typename BasicJson::string_t;
    using binary_t = typename BasicJson::binary_t;

    explicit NestingLimitedSax(Inner& inner) : inner_(inner) {}

    bool null() { return inner_.null(); }
    bool boolean(bool value) { return inner_.boolean(value); }
    bool number_integer(number_integer_t value) { return inner_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) { return inner_.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) {
        return inner_.number_float(value, text);
    }
    bool string(string_t& value) { return inner_.string(value); }
    bool binary(binary_t& value) { return inner_.binary(value); }
    bool key(string_t& name) { return inner_.key(name); }
    bool start_object(std::size_t elements) { return enter() && inner_.start_object(elements); }
    bool start_array(std::size_t elements) { return enter() && inner_.start_array(elements); }
    bool end_object() {
        --depth_;
        return inner_.end_object();
    }
    bool end_array() {
        --depth_;
        return inner_.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token,
                     const typename BasicJson::exception& error) {
        return inner_.parse_error(position, token, error);
    }

private:
    bool enter() {
        if (depth_ >= kMaxJsonNesting) {
            return false;
        }
        ++depth_;
        return true;
    }

    Inner& inner_;
    std::size_t depth_ = 0;
};

} // namespace quillarby::desktop
