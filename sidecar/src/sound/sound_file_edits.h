#pragma once
// Changes to a library sound's file: renaming it inside its folder, and writing edited texts
// into a WAVE file through a temporary copy that replaces the original only when complete.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quillarby::sidecar {

/// Why a new file name is refused, or nothing when it may be used: blank, a path separator,
/// "..", a control character or a name of only dots.
std::optional<std::string> file_name_problem(const std::string& name);

enum class RenameOutcome { Renamed, Exists, Missing, Failed };

struct RenameResult {
    RenameOutcome outcome;
    std::string error;
};

/// Renames `from` to `to` without ever replacing an existing file.
RenameResult rename_without_replacing(const std::filesystem::path& from,
                                      const std::filesystem::path& to);

/// The WAVE texts that can be written: title, description, originator, library, category.
using WaveTexts = std::map<std::string, std::string>;

/// Rewrites the WAVE file with the texts (empty values clear them) and the same audio. The new
/// file is written beside it and renamed over it; on any failure the original stays untouched
/// and the reason comes back.
std::optional<std::string> write_wave_texts(const std::filesystem::path& file,
                                            const WaveTexts& texts);

} // namespace quillarby::sidecar
