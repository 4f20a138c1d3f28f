#pragma once
// What the stand-in reads from a REAPER project file's text: its title, how many tracks it has
// and which media files its items reference (as written, in order of first mention).

#include <string>
#include <string_view>
#include <vector>

namespace quillarby::sidecar {

struct ProjectText {
    std::string title;
    int tracks = 0;
    std::vector<std::string> media;
};

ProjectText read_project_text(std::string_view text);

} // namespace quillarby::sidecar
