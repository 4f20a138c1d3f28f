#pragma once
// Which names from a package manifest may become files: relative names that stay inside the
// folder they are joined to.

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillarby::sidecar {

/// A relative name of '/'-separated parts, none empty, "." or "..", with no backslash or NUL and
/// at most 1024 bytes. Anything else could leave the folder it is joined to.
bool is_safe_relative_name(std::string_view name);

/// One safe part without '/' (a package id or version used as a folder name).
bool is_safe_name_part(std::string_view name);

/// The file `name` inside `folder` with every link resolved, when it exists and still lies inside
/// the resolved `folder`; nothing otherwise (missing, or a link that leads out).
std::optional<std::filesystem::path> resolve_inside(const std::filesystem::path& folder,
                                                    std::string_view name, bool& leads_out);

} // namespace quillarby::sidecar
