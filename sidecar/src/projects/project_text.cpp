/*
 * Scans a project's text line by line for three keywords and collects the track count, media files
 * and title. Nesting is not tracked, so a keyword counts in whatever block it stands.
 */
#include "projects/project_text.h"

#include <algorithm>

namespace quillarby::sidecar {

namespace {

// Also strips the carriage return that CRLF files leave once lines are split at the newline.
std::string_view trim(std::string_view line) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

/// The first value after a keyword: a quoted text (REAPER quotes with ", ' or `) or a bare word.
std::string first_value(std::string_view rest) {
    rest = trim(rest);
    if (rest.empty()) {
        return {};
    }
    const char quote = rest.front();
    if (quote == '"' || quote == '\'' || quote == '`') {
        // For "my take.wav" 1 the closing quote is at index 12, so 11 characters are taken from
        // index 1. Without a closing quote the rest of the line is the value.
        const auto end = rest.find(quote, 1);
        return std::string(rest.substr(1, end == std::string_view::npos ? end : end - 1));
    }
    return std::string(rest.substr(0, rest.find_first_of(" \t")));
}

// The keyword must end the line or be followed by a blank, so FILENAME does not pass as FILE.
bool starts_with_word(std::string_view line, std::string_view word) {
    return line.starts_with(word) &&
           (line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t');
}

} // namespace

ProjectText read_project_text(std::string_view text) {
    ProjectText project;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);

        if (starts_with_word(line, "<TRACK")) {
            ++project.tracks;
        } else if (starts_with_word(line, "FILE")) {
            auto file = first_value(line.substr(4));
            if (!file.empty() && std::find(project.media.begin(), project.media.end(), file) ==
                                     project.media.end()) {
                project.media.push_back(std::move(file));
            }
        } else if (starts_with_word(line, "TITLE") && project.title.empty()) {
            project.title = first_value(line.substr(5));
        }
    }
    return project;
}

} // namespace quillarby::sidecar
