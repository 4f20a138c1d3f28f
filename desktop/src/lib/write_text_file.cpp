#include "write_text_file.h"

#include "command.h"

#include <string>

namespace quillarby::desktop {

MaybeError write_text_file(FileSystem& files, std::string_view path_text,
                           std::string_view contents) {
    if (auto error = files.write_file_in_place(path_from_utf8(path_text), contents)) {
        return "Unable to write " + std::string(path_text) + ": " + *error;
    }
    return std::nullopt;
}

} // namespace quillarby::desktop
