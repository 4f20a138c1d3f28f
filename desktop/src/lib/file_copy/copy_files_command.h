#pragma once
// The `copy_files_to_directory` command. The dispatcher runs its body as a task on the task
// runner's threads, so the window's event loop never waits on the disk; the task decodes `paths`
// and then `destination` (a missing or mistyped argument is answered with the argument error and
// nothing is copied), copies, and answers the `CopyResult` or the error text.

#include "command.h"
#include "file_copy/copy_files_worker.h"
#include "host_core.h"

#include <functional>

namespace quillarby::desktop {

struct CopyFilesArguments {
    std::vector<std::string> paths;
    std::string destination;
};
void from_json(const nlohmann::json& args, CopyFilesArguments& out);

using CopyFilesBody = std::function<CommandResult(const CommandCaller&, const CopyFilesArguments&)>;

/// The command's body over `files` (which must outlive it). A copy that ends abnormally (an
/// exception) answers "File copy task failed: " and its text.
CopyFilesBody copy_files_command(CopyFileSystem& files);

/// Installs the body on the core; call before the event loop starts.
void register_copy_files_command(HostCore& core, CopyFileSystem& files);

} // namespace quillarby::desktop
