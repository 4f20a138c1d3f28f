#pragma once

#include "host_services.h"

#include <string>

namespace quillarby::plugin_host {

// Finds the one binary to load for a module path: the path itself when it is not a directory,
// else the single ".vst3" entry of the bundle's Contents\x86_64-win folder. Throws Failure
// "module_missing", "unsupported_architecture" or "ambiguous_binary"; a file-system error
// passes through as FileSystemError.
std::u16string resolve_module_path(const std::u16string& module_path, FileSystem& file_system);

enum class LoaderKind { vst2, clap, vst3 };

// By the resolved path's lower-cased extension: ".dll" VST2, ".clap" CLAP, anything else VST3.
LoaderKind select_loader(const std::u16string& resolved_path);

} // namespace quillarby::plugin_host
