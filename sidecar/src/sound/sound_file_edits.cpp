/*
 * Renames sound files without overwriting others, and rewrites a WAVE's texts by way of a copy.
 * For texts, plan opens the source, reads its chunk layout and turns it into an output list in
 * which a chunk is either carried from the source or made anew. write_copy then writes that list
 * to a new file, and replace_with_copy renames it over the original. The calls belong in that
 * order, and changes_file tells whether the last two are needed at all. Until the final rename the
 * original is only read.
 */
#include "sound/sound_file_edits.h"

#include "security/regular_file.h"
#include "sound/indexer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kEditCopyInfix = ".edit-";
constexpr std::size_t kEditCopySuffixDigits = 16;
/// The longest file name the file systems we serve take, in bytes.
constexpr std::size_t kMaxNameBytes = NAME_MAX;

/// Each text and the sub-chunk of the WAVE's LIST/INFO chunk that holds it.
struct InfoKey {
    std::string_view key;
    std::string_view id;
};
constexpr std::array<InfoKey, 5> kInfoKeys{{{"title", "INAM"},
                                            {"description", "ICMT"},
                                            {"originator", "IART"},
                                            {"library", "IPRD"},
                                            {"category", "IGNR"}}};
/// The description field at the start of a broadcast-wave (bext) chunk.
constexpr std::size_t kBextDescriptionBytes = 256;

std::string random_suffix() {
    std::random_device device;
    char text[kEditCopySuffixDigits + 1];
    // Each draw fills eight digits with leading zeros, so two give the sixteen that
    // is_wave_edit_copy_name counts, in the lower case it insists on. The array has one more place
    // for the terminating NUL.
    std::snprintf(text, sizeof(text), "%08x%08x", device(), device());
    return text;
}

/// A text as a WAVE stores it: up to the first NUL.
std::string stored_text(std::string_view text) {
    return std::string(text.substr(0, text.find('\0')));
}

struct InfoEntry {
    std::string id;
    /// The sub-chunk's data as it was (carried as is unless its text changes).
    std::string data;
};

/// The sub-chunks of a LIST/INFO chunk's data after "INFO"; nothing when they are damaged.
std::optional<std::vector<InfoEntry>> parse_info(std::string_view data) {
    std::vector<InfoEntry> entries;
    std::size_t at = 4;
    while (data.size() - at >= 8) {
        const std::uint32_t size = le32(data.substr(at + 4, 4));
        if (size > data.size() - at - 8) {
            return std::nullopt;
        }
        entries.push_back(
            {std::string(data.substr(at, 4)), std::string(data.substr(at + 8, size))});
        at += 8 + size + (size & 1);
    }
    if (at < data.size() && data.size() - at >= 8) {
        return std::nullopt;
    }
    return entries;
}

// Builds the data of the whole chunk, list type first. An odd-sized entry gets a pad byte that its
// size field leaves out: "Rain" with its NUL is stored as size 5 and takes 8 + 5 + 1 = 14 bytes.
// With no entries the result is just the four bytes "INFO", which plan takes as a sign to drop the
// chunk.
std::string info_data(const std::vector<InfoEntry>& entries) {
    std::string data = "INFO";
    for (const auto& entry : entries) {
        data += entry.id;
        put_le32(data, static_cast<std::uint32_t>(entry.data.size()));
        data += entry.data;
        if (entry.data.size() & 1) {
            data.push_back('\0');
        }
    }
    return data;
}

/// The INFO sub-chunks with the texts applied: a changed text replaces its sub-chunk's data, an
/// empty one removes the sub-chunk, a new one is appended. True when anything changed.
bool apply_texts(std::vector<InfoEntry>& entries, const WaveTexts& texts) {
    bool changed = false;
    // Walks the table and not the caller's map, so a key missing from the table is ignored and new
    // sub-chunks are appended in table order.
    for (const auto& [key, id] : kInfoKeys) {
        const auto text = texts.find(std::string(key));
        if (text == texts.end()) {
            continue;
        }
        const std::string wanted = stored_text(text->second);
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&](const InfoEntry& e) { return e.id == id; });
        if (wanted.empty()) {
            if (entry != entries.end()) {
                entries.erase(entry);
                changed = true;
            }
        } else if (entry == entries.end()) {
            entries.push_back({std::string(id), wanted + '\0'});
            changed = true;
        } else if (stored_text(entry->data) != wanted) {
            // Both sides were cut at the first NUL before comparing, so a sub-chunk that differs
            // only after its NUL does not count as a change.
            entry->data = wanted + '\0';
            changed = true;
        }
    }
    return changed;
}

bool flush_to_disk(int fd) {
    return ::fsync(fd) == 0;
}

} // namespace

std::optional<std::string> file_name_problem(const std::string& name) {
    if (name.empty() || name.find_first_not_of(" \t") == std::string::npos) {
        return "The new name is empty.";
    }
    // Counted in bytes, as the file system does: on Linux 255 pass and 256 do not, and a UTF-8 "é"
    // counts as two.
    if (name.size() > kMaxNameBytes) {
        return "The new name is too long (at most " + std::to_string(kMaxNameBytes) + " bytes).";
    }
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        return "The new name may not contain a path separator.";
    }
    if (name.find("..") != std::string::npos) {
        return "The new name may not contain \"..\".";
    }
    // Read as unsigned, since the bytes of UTF-8 letters lie above 0x7f; as signed chars they
    // would be negative, fall below 0x20 and be refused.
    for (const unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            return "The new name may not contain control characters.";
        }
    }
    if (name.find_first_not_of('.') == std::string::npos) {
        return "The new name is not a file name.";
    }
    if (!is_indexed_file_name(name)) {
        return "The new name would take the sound out of the library: it must not begin with a "
               "dot and must keep an audio file extension.";
    }
    return std::nullopt;
}

RenameResult rename_without_replacing(const fs::path& from, const fs::path& to) {
    // Both ways of renaming end here. Only the folder of `to` is synced, which is enough while
    // both names lie in one folder.
    const auto renamed = [&]() -> RenameResult {
        sync_folder(to.parent_path());
        return {RenameOutcome::Renamed, {}};
    };
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return renamed();
    }
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename: a hard link fails on an existing name.
        if (::link(from.c_str(), to.c_str()) == 0) {
            if (::unlink(from.c_str()) == 0) {
                return renamed();
            }
            // Saved before the second unlink, which may overwrite errno. That unlink takes the new
            // name back, so the file is not left under two names.
            error = errno;
            ::unlink(to.c_str());
            return {RenameOutcome::Failed, std::strerror(error)};
        }
        error = errno;
    }
    if (error == EEXIST)
        return {RenameOutcome::Exists, {}};
    if (error == ENOENT)
        return {RenameOutcome::Missing, {}};
    if (error == ENAMETOOLONG)
        return {RenameOutcome::TooLong, {}};
    return {RenameOutcome::Failed, std::strerror(error)};
}

fs::path wave_edit_copy_path(const fs::path& file) {
    return file.parent_path() /
           ("." + file.filename().string() + std::string(kEditCopyInfix) + random_suffix());
}

bool is_wave_edit_copy_name(const std::string& name) {
    // "." + a name of at least one character + ".edit-" + 16 lower-case hexadecimal digits.
    const std::size_t fixed = 1 + kEditCopyInfix.size() + kEditCopySuffixDigits;
    // The length test comes first, so the subtractions below cannot go under zero. In
    // ".a.wav.edit-0123456789abcdef", 28 bytes long, the digits start at 12 and the infix at 6.
    if (name.size() <= fixed || name.front() != '.') {
        return false;
    }
    const std::size_t suffix = name.size() - kEditCopySuffixDigits;
    if (std::string_view(name).substr(suffix - kEditCopyInfix.size(), kEditCopyInfix.size()) !=
        kEditCopyInfix) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(suffix), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::variant<WaveTextEdit, std::string> WaveTextEdit::plan(const fs::path& file,
                                                           const WaveTexts& texts) {
    WaveTextEdit edit;
    // Never blocks on something that is not a plain file (a FIFO put in the sound's place).
    edit.source_ = Descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (edit.source_.get() < 0) {
        return std::string("The audio file cannot be opened: ") + std::strerror(errno);
    }
    struct stat info {};
    if (::fstat(edit.source_.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::string("The audio file is not a regular file.");
    }
    edit.opened_ = opened_file_path(edit.source_.get());
    edit.mode_ = info.st_mode & 07777;
    auto layout = read_riff_layout(edit.source_.get(), static_cast<std::uint64_t>(info.st_size));
    if (auto* problem = std::get_if<std::string>(&layout)) {
        return "Only WAVE files can hold these texts. " + *problem;
    }
    edit.layout_ = std::move(std::get<RiffLayout>(layout));

    bool info_done = false;
    for (const auto& chunk : edit.layout_.chunks) {
        std::optional<std::string> replacement;
        // A WAVE may have LIST chunks of other types; only the first one of type INFO is edited
        // and the rest are carried. The type is the first four data bytes, hence the size test.
        if (chunk.is("LIST") && !info_done && chunk.size >= 4) {
            auto data = read_chunk_data(edit.source_.get(), chunk);
            if (!data) {
                return std::string("The WAVE file's text list cannot be read.");
            }
            if (data->compare(0, 4, "INFO") == 0) {
                info_done = true;
                auto entries = parse_info(*data);
                if (!entries) {
                    return std::string("The WAVE file's text list is damaged.");
                }
                if (apply_texts(*entries, texts)) {
                    replacement = info_data(*entries);
                }
            }
        } else if (chunk.is("bext") && chunk.size >= kBextDescriptionBytes &&
                   texts.contains("description")) {
            auto data = read_chunk_data(edit.source_.get(), chunk);
            if (!data) {
                return std::string("The WAVE file's broadcast chunk cannot be read.");
            }
            // The field has a fixed width, so the text is padded with NULs or cut at 256 bytes:
            // "Rain" becomes 4 bytes and 252 NULs, and an empty text blanks the field. Comparing
            // the full width means that stale bytes after an old NUL also count as a change.
            std::string field(kBextDescriptionBytes, '\0');
            const std::string text = stored_text(texts.at("description"));
            std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
            if (data->compare(0, kBextDescriptionBytes, field) != 0) {
                data->replace(0, kBextDescriptionBytes, field);
                replacement = std::move(*data);
            }
        }
        if (replacement && replacement->size() == 4) {
            edit.changed_ = true; // an INFO list left empty goes
        } else if (replacement) {
            edit.chunks_.push_back(
                ChunkOut::make(std::string(chunk.id.data(), 4), std::move(*replacement)));
            edit.changed_ = true;
        } else {
            edit.chunks_.push_back(ChunkOut::carry(chunk));
        }
    }
    // Without an INFO list, a new one goes after the other chunks. If the given texts are all
    // empty, apply_texts reports no change and no chunk is added.
    if (!info_done) {
        std::vector<InfoEntry> entries;
        if (apply_texts(entries, texts)) {
            edit.chunks_.push_back(ChunkOut::make("LIST", info_data(entries)));
            edit.changed_ = true;
        }
    }
    return edit;
}

std::optional<std::string> WaveTextEdit::write_copy(const fs::path& copy) const {
    // O_EXCL refuses an existing name, and the early return skips the removal further down, so a
    // file that was already there is not deleted.
    Descriptor out(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_));
    if (out.get() < 0) {
        return std::string("Cannot write beside the file: ") + std::strerror(errno);
    }
    std::optional<std::string> problem = write_riff(source_.get(), layout_, chunks_, out.get());
    if (!problem) {
        // The mode asked for at creation went through the umask.
        ::fchmod(out.get(), mode_);
        // Flushed before replace_with_copy can put it in place, so that a crash after the rename
        // does not leave the sound's name on unwritten data. close is checked because some file
        // systems report a failed write only there, and release keeps `out` from closing the
        // descriptor again.
        if (!flush_to_disk(out.get()) || ::close(out.release()) != 0) {
            problem = "The new file could not be written to disk.";
        }
    }
    if (problem) {
        std::error_code ignored;
        fs::remove(copy, ignored);
    }
    return problem;
}

std::optional<std::string> replace_with_copy(const fs::path& copy, const fs::path& file) {
    std::error_code error;
    // A rename within one file system swaps the file in a single step: whoever opens the name gets
    // either the old sound or the complete new one.
    fs::rename(copy, file, error);
    if (error) {
        // Put together first, because the removal reuses `error` and would overwrite it.
        const std::string reason = "Replacing the file failed: " + error.message();
        fs::remove(copy, error);
        return reason;
    }
    sync_folder(file.parent_path());
    return std::nullopt;
}

} // namespace quillarby::sidecar
