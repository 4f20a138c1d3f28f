#pragma once
// `vx_config.json` in the desktop program's application folder: the desktop reads the toggle
// hot key's chord from its `shortcuts` at start-up; the sidecar writes it on every good save.

#include <filesystem>
#include <nlohmann/json.hpp>

namespace quillarby::sidecar {

inline constexpr const char* kShortcutConfigFileName = "vx_config.json";

/// Replaces the file's `shortcuts` with `shortcuts`, keeping its other keys when it holds an
/// object. Written to a temporary file and renamed over the old one, so a reader sees the old or
/// the new file whole. Throws std::system_error when it cannot be written.
void write_shortcut_config(const std::filesystem::path& file, const nlohmann::json& shortcuts);

} // namespace quillarby::sidecar
