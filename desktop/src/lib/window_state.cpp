/*
 * Converts the main window's geometry to JSON text and back, and tests whether a geometry is fit
 * to save or apply. Reading is event-driven: parse_window_state runs the JSON parser, which
 * reports each value to WindowStateReader through a nesting limiter, and the first callback that
 * returns false ends the parse. The reader collects five optional slots and yields a state only
 * when none is empty. The size and monitor checks at the end are pure functions of their
 * arguments.
 */
#include "window_state.h"

#include "json_document.h"
#include "json_nesting_limit.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace quillarby::desktop {
namespace {

// The order matters: field_at_depth_one casts an array index to this type, so x to maximized must
// stay 0 to 4 in the order of the array form.
enum class Field { x, y, width, height, maximized, other };

Field field_named(std::string_view name) {
    if (name == "x") {
        return Field::x;
    }
    if (name == "y") {
        return Field::y;
    }
    if (name == "width") {
        return Field::width;
    }
    if (name == "height") {
        return Field::height;
    }
    if (name == "maximized") {
        return Field::maximized;
    }
    return Field::other;
}

// Validates the document while the parser reads it. Depth 1 holds the record's values; deeper
// values belong to skipped members.
class WindowStateReader {
public:
    using json = nlohmann::json;

    bool null() { return scalar(Value{}); }
    bool boolean(bool value) { return scalar(Value{.kind = Kind::boolean, .flag = value}); }
    bool number_integer(json::number_integer_t value) {
        return scalar(Value{.kind = Kind::integer, .integer = value});
    }
    bool number_unsigned(json::number_unsigned_t value) {
        return scalar(Value{.kind = Kind::unsigned_integer, .unsigned_integer = value});
    }
    // A number with a fraction or exponent, or an integer too large for 64 bits, arrives here. It
    // gets kind other, so 100.0 is refused for the five fields but passes in an unknown member.
    bool number_float(json::number_float_t, const json::string_t&) { return scalar(Value{}); }
    bool string(json::string_t&) { return scalar(Value{}); }
    bool binary(json::binary_t&) { return scalar(Value{}); }
    bool start_object(std::size_t) { return open(Form::object); }
    bool start_array(std::size_t) { return open(Form::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(json::string_t& name) {
        // Names inside a skipped member are ignored, so a nested "x" cannot be taken for the
        // record's own.
        if (depth_ == 1) {
            current_ = field_named(name);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

    std::optional<MainWindowState> result() const {
        // A missing member or a short array leaves a slot empty: [10, 20, 1280, 720] parses, but
        // maximized_ is unset and nothing is returned.
        if (!x_ || !y_ || !width_ || !height_ || !maximized_) {
            return std::nullopt;
        }
        return MainWindowState{*x_, *y_, *width_, *height_, *maximized_};
    }

private:
    enum class Form { none, object, array };
    enum class Kind { other, boolean, integer, unsigned_integer };
    struct Value {
        Kind kind = Kind::other;
        bool flag = false;
        std::int64_t integer = 0;
        std::uint64_t unsigned_integer = 0;
    };

    // The field that a value at depth 1 belongs to; nothing past the array's fifth element.
    std::optional<Field> field_at_depth_one() {
        if (form_ == Form::object) {
            return current_;
        }
        // A sixth element gets no field, which both scalar and open treat as a refusal.
        if (array_index_ >= 5) {
            return std::nullopt;
        }
        // Each call consumes one array position, so it must run exactly once per value at depth 1.
        // The third value gets index 2, which is width.
        return static_cast<Field>(array_index_++);
    }

    bool open(Form form) {
        if (depth_ == 0) {
            // The outermost container decides whether later values are matched by name or by
            // position. At depth 1 a nested container is accepted only under an unknown name; in
            // the array form every element belongs to one of the five fields, so nesting there is
            // refused.
            form_ = form;
        } else if (depth_ == 1 && field_at_depth_one() != Field::other) {
            return false;
        }
        ++depth_;
        return true;
    }

    bool close() {
        --depth_;
        return true;
    }

    bool scalar(const Value& value) {
        // A bare value such as 5 is valid JSON but no record.
        if (depth_ == 0) {
            return false;
        }
        if (depth_ > 1) {
            return true;
        }
        const auto field = field_at_depth_one();
        if (!field) {
            return false;
        }
        switch (*field) {
        case Field::x:
            return assign_signed(x_, value);
        case Field::y:
            return assign_signed(y_, value);
        case Field::width:
            return assign_unsigned(width_, value);
        case Field::height:
            return assign_unsigned(height_, value);
        case Field::maximized:
            // A slot that is already filled means a repeated member, which is refused even when
            // the value is the same.
            if (maximized_ || value.kind != Kind::boolean) {
                return false;
            }
            maximized_ = value.flag;
            return true;
        case Field::other:
            return true;
        }
        return false;
    }

    // The parser reports negative numbers as integer and the others as unsigned_integer, so both
    // kinds are needed: -8 takes the first branch and 8 the second. 2147483648 fits neither, the
    // slot stays empty and the parse stops.
    static bool assign_signed(std::optional<std::int32_t>& slot, const Value& value) {
        constexpr auto low = std::numeric_limits<std::int32_t>::min();
        constexpr auto high = std::numeric_limits<std::int32_t>::max();
        if (slot) {
            return false;
        }
        if (value.kind == Kind::integer && value.integer >= low && value.integer <= high) {
            slot = static_cast<std::int32_t>(value.integer);
        } else if (value.kind == Kind::unsigned_integer && value.unsigned_integer <= high) {
            slot = static_cast<std::int32_t>(value.unsigned_integer);
        }
        return slot.has_value();
    }

    static bool assign_unsigned(std::optional<std::uint32_t>& slot, const Value& value) {
        constexpr auto high = std::numeric_limits<std::uint32_t>::max();
        if (slot) {
            return false;
        }
        // A negative zero is read as the integer 0.
        if (value.kind == Kind::integer && value.integer == 0) {
            slot = 0;
        } else if (value.kind == Kind::unsigned_integer && value.unsigned_integer <= high) {
            slot = static_cast<std::uint32_t>(value.unsigned_integer);
        }
        return slot.has_value();
    }

    int depth_ = 0;
    Form form_ = Form::none;
    Field current_ = Field::other;
    int array_index_ = 0;
    std::optional<std::int32_t> x_;
    std::optional<std::int32_t> y_;
    std::optional<std::uint32_t> width_;
    std::optional<std::uint32_t> height_;
    std::optional<bool> maximized_;
};

// Adds as unsigned 32-bit values, where overflow wraps instead of being undefined. The wide second
// parameter takes unsigned sizes as well as negative margins: -80 becomes 4294967216, and adding
// that to 1920 gives 1840.
std::int32_t wrapping_add(std::int32_t a, std::int64_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

std::string format_window_state(const MainWindowState& state) {
    return "{\n  \"x\": " + std::to_string(state.x) + ",\n  \"y\": " + std::to_string(state.y) +
           ",\n  \"width\": " + std::to_string(state.width) +
           ",\n  \"height\": " + std::to_string(state.height) +
           ",\n  \"maximized\": " + (state.maximized ? "true" : "false") + "\n}";
}

std::optional<MainWindowState> parse_window_state(std::string_view text) {
    // The parser would silently skip a UTF-8 mark, so it has to be refused beforehand.
    if (starts_with_byte_order_mark(text)) {
        return std::nullopt;
    }
    WindowStateReader reader;
    NestingLimitedSax<nlohmann::json, WindowStateReader> limited(reader);
    // The parse also fails when anything but white space follows the value. The reader may be
    // partly filled by then, so its result is asked for only after success.
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &limited)) {
        return std::nullopt;
    }
    return reader.result();
}

bool is_saveable_size(PhysicalSize size) {
    // Both limits are inclusive and both must hold: 640 by 360 passes, 639 by 1000 does not.
    return size.width >= kMinimumSavedSize.width && size.height >= kMinimumSavedSize.height;
}

bool lies_on_monitor(const MainWindowState& state, const MonitorBounds& monitor) {
    // With a monitor from 0 to 1920, right must exceed 80 and x must be below 1840. A window 1280
    // wide at x = -1200 ends at 80 and fails; at -1199 it passes.
    const std::int32_t right = wrapping_add(state.x, state.width);
    const std::int32_t bottom = wrapping_add(state.y, state.height);
    const std::int32_t monitor_right = wrapping_add(monitor.left, monitor.width);
    const std::int32_t monitor_bottom = wrapping_add(monitor.top, monitor.height);
    return right > wrapping_add(monitor.left, kMonitorMargin) &&
           state.x < wrapping_add(monitor_right, -kMonitorMargin) &&
           bottom > wrapping_add(monitor.top, kMonitorMargin) &&
           state.y < wrapping_add(monitor_bottom, -kMonitorMargin);
}

// Each side is clamped on its own, so the proportions can change: 800 by 3000 becomes 1120 by
// 2160.
PhysicalSize restored_inner_size(const MainWindowState& state) {
    return PhysicalSize{
        std::clamp(state.width, kMinimumRestoredSize.width, kMaximumRestoredSize.width),
        std::clamp(state.height, kMinimumRestoredSize.height, kMaximumRestoredSize.height)};
}

} // namespace quillarby::desktop
