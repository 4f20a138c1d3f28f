#pragma once
// Reads the plug-in host's JSON result file and words a failed run for the pages.

#include "plugins/host_process.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quillarby::sidecar {

struct HostClass {
    std::string class_id;
    std::string name;
    std::string vendor;
    std::string category;
    std::string version;
};

struct HostResult {
    bool ok = false;
    /// The error code of a failed run: the host's own ("capture_empty", "process_exited" for a
    /// run that ended before its final write, …), "no_result" when there is no file and
    /// "unreadable_result" when it is not the host's JSON.
    std::string code;
    /// The stage the run reached (empty when the file does not say).
    std::string stage;
    std::vector<HostClass> classes;
    int width = 0;
    int height = 0;
};

/// Reads a result file; never throws.
HostResult read_host_result(const std::filesystem::path& file);

/// One sentence saying why a run gave no result: its time-out, the way it ended, the code and
/// stage of its result file.
std::string describe_host_failure(const HostResult& result, const ProcessEnd& end);

} // namespace quillarby::sidecar
