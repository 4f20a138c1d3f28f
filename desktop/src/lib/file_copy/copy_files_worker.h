#pragma once
// Copies files into a folder without ever overwriting anything there: each copy is created new
// under the first free name ("rain.wav", "rain (2).wav", …) and filled in 8 KiB chunks. Within
// one call each name's numbers are tried once (the call remembers the next one), so copying many
// files of one name stays linear. A
// source that fails is listed with its message and the others are still copied; a copy that
// fails part-way stays as far as it was written (its message says so).

#include "file_copy/copy_file_system.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quillarby::desktop {

struct CopyFailure {
    /// The source as the caller gave it.
    std::string path;
    std::string error;
    bool operator==(const CopyFailure&) const = default;
};

struct CopyResult {
    /// The full path of every created copy, in source order.
    std::vector<std::string> copied;
    /// One entry per failed source, in source order.
    std::vector<CopyFailure> failures;
};

/// The size of the one buffer a copy streams through.
inline constexpr std::size_t kCopyChunkSize = 8192;

/// Copies `paths` (UTF-8 texts) into the folder `destination`. Fails as a whole, before copying
/// anything, when the destination cannot be inspected ("Unable to access destination <d>:
/// <error>") or is no folder ("Destination is not a directory: <d>").
Result<CopyResult> copy_files_worker(CopyFileSystem& files, const std::vector<std::string>& paths,
                                     const std::string& destination);

/// The reply: `{"copied": [...], "failures": [{"path", "error"}, ...]}`, members in that order.
nlohmann::ordered_json copy_result_json(const CopyResult& result);

} // namespace quillarby::desktop
