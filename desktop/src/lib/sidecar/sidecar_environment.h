#pragma once
// The folders and variables the sidecar is started with.

#include "sidecar/child_process.h"
#include "sidecar/sidecar_host.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quillarby::desktop::sidecar {

/// The file name of the sidecar executable beside the desktop executable.
#ifdef _WIN32
inline constexpr const char* sidecar_file_name = "quillarby-sidecar.exe";
#else
inline constexpr const char* sidecar_file_name = "quillarby-sidecar";
#endif

inline constexpr const char* keyring_service_name = "Quillarby";

/// A path as UTF-8 text; what cannot be represented becomes U+FFFD.
std::string path_text(const std::filesystem::path& path);

/// The `offline` folder of `resource_dir` when it holds a `manifest.json` that is a regular file
/// (not a folder, not a symbolic link); else `resource_dir` itself.
std::filesystem::path resource_root(const std::filesystem::path& resource_dir);

/// The seven variables, in the order the sidecar expects them; or the text of the first failure:
/// the path resolver's texts, or "Invalid Tools data directory".
Result<EnvironmentAdditions> sidecar_environment(const SidecarHost& host);

/// `inherited` ("NAME=value" entries) with `additions` appended in their order; an inherited
/// entry with the name of an addition gives way to it.
std::vector<std::string> merge_environment(const std::vector<std::string>& inherited,
                                           const EnvironmentAdditions& additions);

} // namespace quillarby::desktop::sidecar
