/*
 * Adapts the file copying worker to a host command: decoded arguments go in, and the result as
 * JSON or an error text comes out. Exceptions thrown by the worker become ordinary failures.
 */
#include "file_copy/copy_files_command.h"

#include <exception>

namespace quillarby::desktop {

void from_json(const nlohmann::json& args, CopyFilesArguments& out) {
    read_argument(args, "paths", out.paths);
    read_argument(args, "destination", out.destination);
}

CopyFilesBody copy_files_command(CopyFileSystem& files) {
    return [&files](const CommandCaller&, const CopyFilesArguments& args) -> CommandResult {
        Result<CopyResult> copied;
        try {
            copied = copy_files_worker(files, args.paths, args.destination);
        } catch (const std::exception& error) {
            return failure(std::string("File copy task failed: ") + error.what());
        } catch (...) {
            return failure("File copy task failed: unknown failure");
        }
        // Only a failure of the whole call ends here, such as a destination that is no folder;
        // sources that failed singly are listed inside a successful result.
        if (!copied) {
            return failure(copied.error());
        }
        return copy_result_json(*copied);
    };
}

void register_copy_files_command(HostCore& core, CopyFileSystem& files) {
    core.register_command_body<CopyFilesArguments>("copy_files_to_directory",
                                                   copy_files_command(files));
}

} // namespace quillarby::desktop
