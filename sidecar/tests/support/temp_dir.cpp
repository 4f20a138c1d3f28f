/*
 * Lets mkdtemp pick the name and create the directory in one step, so tests running at the same
 * time get separate folders.
 */
#include "temp_dir.h"

#include <stdexcept>
#include <stdlib.h>
#include <string>

namespace quillarby::sidecar::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillarby-sidecar-XXXXXX");
    // mkdtemp replaces the XXXXXX inside the string itself, which is why path_ is set from it only
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // Passing an error_code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace quillarby::sidecar::testing
