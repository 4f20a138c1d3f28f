/*
 * Hands the contents to the file system's in-place write and, on failure, puts the path as given
 * in front of the error.
 */
#include "write_text_file.h"

#include "command.h"

#include <string>

namespace quillarby::desktop {

Result<> write_text_file(FileSystem& files, std::string_view path_text, std::string_view contents) {
    return files.write_file_in_place(path_from_utf8(path_text), contents)
        .map_error([&](const std::string& error) {
            return "Unable to write " + std::string(path_text) + ": " + error;
        });
}

} // namespace quillarby::desktop
