#pragma once
// The file work of tool jobs: copying a package's files from the catalogue into a staging folder
// chunk by chunk, and checking files against their SHA-256. Both report progress and stop between
// chunks when the job is paused, cancelled or the sidecar stops.

#include "tools/tool_catalog.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillarby::sidecar {

enum class Interruption { None, Pause, Cancel, Stop };

/// What the file work asks of the job that runs it.
class TransferControl {
public:
    virtual ~TransferControl() = default;
    /// Before each copied chunk: may wait (for a granted step in stepped tests) and answers
    /// whether to go on.
    virtual Interruption before_chunk() = 0;
    /// Before each checked chunk: answers at once whether to go on.
    virtual Interruption interruption() = 0;
    /// Whether `bytes` more may be written (quota and free space).
    virtual bool has_room(std::uint64_t bytes) = 0;
    /// Bytes done so far of the whole run, the file being worked on, and the bytes written to
    /// the staging folder so far.
    virtual void progress(std::uint64_t completed, const std::string& current_file,
                          std::uint64_t staged) = 0;
};

struct TransferOutcome {
    Interruption interruption = Interruption::None;
    /// Set when the work failed: "unsafe_path", "download_failed", "integrity_failed",
    /// "insufficient_disk" or "storage_error".
    std::string error_code;

    bool finished() const { return interruption == Interruption::None && error_code.empty(); }
};

/// Copies each file from `source_folder` into `staging` (same relative names), continuing files
/// already partly there. Every name is checked before anything is written: a name that would
/// leave either folder, or a source that is a link leading out of `source_folder`, stops the work
/// with "unsafe_path". A source of another size than listed gives "integrity_failed".
TransferOutcome copy_tool_files(const std::filesystem::path& source_folder,
                                const std::vector<ToolFile>& files,
                                const std::filesystem::path& staging, std::uint64_t chunk_bytes,
                                TransferControl& control);

/// Checks each file inside `folder` against its size and SHA-256; names of missing or differing
/// files go to `damaged`.
TransferOutcome check_tool_files(const std::filesystem::path& folder,
                                 const std::vector<ToolFile>& files, std::uint64_t chunk_bytes,
                                 TransferControl& control, std::vector<std::string>& damaged);

} // namespace quillarby::sidecar
