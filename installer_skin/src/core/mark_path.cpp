/*
 * Turns the mark's path text into figure calls on a sink, in one pass from left to right. The
 * command loop and its number reader share one position, so numbers read for a command are already
 * behind the loop when it takes its next character. The current point and the figure's start are
 * carried between commands, because a quadratic segment names no starting point.
 */
#include "mark_path.h"

#include <charconv>
#include <system_error>

namespace quillarby::skin {
namespace {

// Reads the numbers of one command: blanks and commas before each, then a decimal with a point
// whatever the process locale; no digits read as 0 and consume nothing.
class NumberReader {
public:
    NumberReader(std::string_view text, std::size_t& pos) : text_(text), pos_(pos) {}

    float next() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == ',')) {
            ++pos_;
        }
        const char* start = text_.data() + pos_;
        double value = 0.0;
        const auto [end, error] = std::from_chars(start, text_.data() + text_.size(), value);
        if (error == std::errc{}) {
            pos_ += static_cast<std::size_t>(end - start);
        } else {
            // Text such as "x", or a number out of range, leaves the position where it is, and the
            // loop then meets those characters as commands.
            value = 0.0;
        }
        return static_cast<float>(value);
    }

private:
    std::string_view text_;
    std::size_t& pos_;
};

} // namespace

void parse_mark_path_text(std::string_view view, PathSink& sink) {
    const std::string_view text = view.substr(0, view.find('\0'));
    PointF current{0.0f, 0.0f};
    PointF figure_start{0.0f, 0.0f};
    std::size_t pos = 0;
    NumberReader numbers(text, pos);
    while (pos < text.size()) {
        const char command = text[pos++];
        if (command == 'M') {
            const float x = numbers.next();
            const float y = numbers.next();
            sink.start_figure();
            // The sink is not told this point; it arrives as p0 of the next segment.
            current = figure_start = {x, y};
        } else if (command == 'Q') {
            // Braces fix the order of the two reads, x before y; parentheses would not.
            const PointF q{numbers.next(), numbers.next()};
            const PointF p{numbers.next(), numbers.next()};
            // Each control point lies two thirds of the way from an end to q. From (0,0) with q
            // (3,3) and p (6,0), c1 is (2,2) and c2 is (4,2).
            const PointF c1{current.x + 2.0f * (q.x - current.x) / 3.0f,
                            current.y + 2.0f * (q.y - current.y) / 3.0f};
            const PointF c2{p.x + 2.0f * (q.x - p.x) / 3.0f, p.y + 2.0f * (q.y - p.y) / 3.0f};
            sink.add_bezier(current, c1, c2, p);
            current = p;
        } else if (command == 'Z') {
            sink.close_figure();
            current = figure_start;
        }
    }
}

} // namespace quillarby::skin
