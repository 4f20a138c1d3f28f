/*
 * Converts a policy between its text and a list of directives, so that callers can extend single
 * directives and write the whole back. Order is kept both ways, while runs of blanks and empty
 * directives vanish, so the text may come back normalised.
 */
#include "content_security_policy.h"

#include <algorithm>

namespace quillarby::desktop {
namespace {

constexpr std::string_view blanks = " \t\r\n\f";

std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = text.find_first_not_of(blanks);
    while (start != std::string_view::npos) {
        const std::size_t end = text.find_first_of(blanks, start);
        words.emplace_back(text.substr(start, end - start));
        // A word that reaches the end of the text leaves `end` at npos, which also ends the loop.
        start = end == std::string_view::npos ? end : text.find_first_not_of(blanks, end);
    }
    return words;
}

} // namespace

ContentSecurityPolicy parse_content_security_policy(std::string_view text) {
    ContentSecurityPolicy policy;
    std::size_t start = 0;
    // `start` may equal the size: "a;" gives a last empty piece at 2, which is skipped, and then
    // `start` becomes 3 and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::vector<std::string> words = words_of(text.substr(start, end - start));
        if (!words.empty()) {
            PolicyDirective directive{std::move(words.front()), {}};
            directive.sources.assign(std::make_move_iterator(words.begin() + 1),
                                     std::make_move_iterator(words.end()));
            policy.push_back(std::move(directive));
        }
        start = end + 1;
    }
    return policy;
}

std::string format_content_security_policy(const ContentSecurityPolicy& policy) {
    std::string text;
    for (const PolicyDirective& directive : policy) {
        if (!text.empty()) {
            text.append("; ");
        }
        text.append(directive.name);
        for (const std::string& source : directive.sources) {
            text.push_back(' ');
            text.append(source);
        }
    }
    return text;
}

// The first directive of that exact spelling wins. The reference points into the vector, so
// appending another directive may invalidate it.
PolicyDirective& directive_named(ContentSecurityPolicy& policy, std::string_view name) {
    const auto found = std::find_if(policy.begin(), policy.end(),
                                    [&](const PolicyDirective& d) { return d.name == name; });
    if (found != policy.end()) {
        return *found;
    }
    return policy.emplace_back(PolicyDirective{std::string(name), {}});
}

} // namespace quillarby::desktop
