#pragma once

#include <stdexcept>
#include <string>

namespace quillarby::plugin_host {

// The exception of every expected failure of a run: it carries only the snake_case error code
// that the result file reports. Only the run driver catches it.
struct Failure {
    std::string code;
};

inline void require_or_fail(bool condition, const char* code) {
    if (!condition) {
        throw Failure{code};
    }
}

// A file-system query that failed for another reason than "nothing there". It is no Failure:
// the driver reports it as "host_error".
class FileSystemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quillarby::plugin_host
