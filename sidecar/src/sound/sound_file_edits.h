#pragma once
// Changes to a library sound's file: renaming it inside its folder, and writing edited texts
// into a WAVE file. A WAVE edit rewrites only the text chunks it changes and carries every other
// chunk (sample data, markers, loops, iXML, …) byte for byte into a hidden copy beside the file,
// which replaces the file only when complete and on disk.

#include "sound/riff_chunks.h"
#include "store/descriptor.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

/// Why a new file name is refused, or nothing when it may be used: blank, too long, a path
/// separator, "..", a control character, a name of only dots, or a name the library would not
/// index (hidden, or not an audio file), so that the sound would leave the library.
std::optional<std::string> file_name_problem(const std::string& name);

enum class RenameOutcome { Renamed, Exists, Missing, TooLong, Failed };

struct RenameResult {
    RenameOutcome outcome;
    std::string error;
};

/// Renames `from` to `to` without ever replacing an existing file, durably.
RenameResult rename_without_replacing(const std::filesystem::path& from,
                                      const std::filesystem::path& to);

/// The WAVE texts that can be written: title, description, originator, library, category.
using WaveTexts = std::map<std::string, std::string>;

/// The name of the hidden copy a WAVE edit writes beside `file`: "." + name + ".edit-" and 16
/// random hexadecimal digits.
std::filesystem::path wave_edit_copy_path(const std::filesystem::path& file);
/// True for exactly the names wave_edit_copy_path makes.
bool is_wave_edit_copy_name(const std::string& name);

/// A rewrite of a WAVE file's texts, worked out against the file as it is now (which stays open).
class WaveTextEdit {
public:
    /// The reason as text when the file cannot take the texts (not a WAVE file, damaged).
    static std::variant<WaveTextEdit, std::string> plan(const std::filesystem::path& file,
                                                        const WaveTexts& texts);

    /// False when the file holds these texts already: there is nothing to write.
    bool changes_file() const { return changed_; }

    /// The file that was opened and read (every link resolved when it was opened); nothing when
    /// the system cannot say.
    const std::optional<std::filesystem::path>& opened_file() const { return opened_; }

    /// Writes the new file to `copy` (which must not exist yet) and flushes it to disk; on a
    /// failure the copy is removed and the reason comes back.
    std::optional<std::string> write_copy(const std::filesystem::path& copy) const;

private:
    WaveTextEdit() = default;

    Descriptor source_;
    std::optional<std::filesystem::path> opened_;
    mode_t mode_ = 0644;
    RiffLayout layout_;
    std::vector<ChunkOut> chunks_;
    bool changed_ = false;
};

/// Puts a finished copy in the place of `file`, durably.
std::optional<std::string> replace_with_copy(const std::filesystem::path& copy,
                                             const std::filesystem::path& file);

} // namespace quillarby::sidecar
