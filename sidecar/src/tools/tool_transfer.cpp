/*
 * Copies listed files into a staging folder and checks files on disk against their listed size and
 * digest. Both functions work in bounded chunks, ask the TransferControl between them whether to
 * go on, and report running totals to it. Copying appends to what an earlier run left, and it
 * compares lengths only; the digests are left to check_tool_files(), which the caller runs
 * afterwards. The first error ends either function, except that the check collects damaged files
 * and carries on.
 */
#include "tools/tool_transfer.h"

#include "tools/file_digest.h"
#include "tools/tool_paths.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

namespace {

// On failure file_size() yields the largest possible value, so the error is turned into 0: a
// missing file counts as nothing copied yet.
std::uint64_t existing_size(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? 0 : size;
}

TransferOutcome failed(std::string code) {
    TransferOutcome outcome;
    outcome.error_code = std::move(code);
    return outcome;
}

TransferOutcome interrupted(Interruption why) {
    TransferOutcome outcome;
    outcome.interruption = why;
    return outcome;
}

} // namespace

TransferOutcome copy_tool_files(const fs::path& source_folder, const std::vector<ToolFile>& files,
                                const fs::path& staging, std::uint64_t chunk_bytes,
                                TransferControl& control) {
    for (const auto& file : files) {
        if (!is_safe_relative_name(file.path)) {
            return failed("unsafe_path");
        }
    }
    // With a chunk size of 0 the buffer would be empty and the copy loop would never advance. The
    // buffer itself is capped at 1 << 24 bytes, or 16 MiB.
    chunk_bytes = std::max<std::uint64_t>(chunk_bytes, 1);
    // What an earlier run of this job already copied stays and counts.
    std::uint64_t completed = 0;
    for (const auto& file : files) {
        const auto have = existing_size(staging / file.path);
        // Capped at the listed size so that an overlong left-over cannot push the total past the
        // job's own: 120 bytes staged of a 100-byte file count as 100.
        completed += std::min(have, file.size_bytes);
    }
    std::uint64_t staged = completed;
    control.progress(completed, files.empty() ? std::string() : files.front().path, staged);

    std::vector<char> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk_bytes, 1 << 24)));
    for (const auto& file : files) {
        bool leads_out = false;
        const auto source = resolve_inside(source_folder, file.path, leads_out);
        if (leads_out) {
            return failed("unsafe_path");
        }
        if (!source || !fs::is_regular_file(*source)) {
            return failed("download_failed");
        }
        const fs::path target = staging / file.path;
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        if (error || fs::is_symlink(target)) {
            return failed("storage_error");
        }
        std::uint64_t offset = existing_size(target);
        if (offset > file.size_bytes) {
            // Append mode cannot shorten a file, so an overlong one is deleted and copied anew.
            // The listed size is taken back because that is what the capped count above added for
            // it.
            fs::remove(target, error);
            completed -= file.size_bytes;
            staged -= file.size_bytes;
            offset = 0;
        }
        std::ifstream in(*source, std::ios::binary);
        // Append mode keeps the bytes already staged, and the write position then equals `offset`.
        // Opening also creates the file, which is how a listed file of 0 bytes comes to exist
        // without a pass through the loop.
        std::ofstream out(target, std::ios::binary | std::ios::app);
        if (!in) {
            return failed("download_failed");
        }
        if (!out) {
            return failed("storage_error");
        }
        in.seekg(static_cast<std::streamoff>(offset));
        while (offset < file.size_bytes) {
            if (const auto why = control.before_chunk(); why != Interruption::None) {
                return interrupted(why);
            }
            const auto wanted = std::min<std::uint64_t>(buffer.size(), file.size_bytes - offset);
            if (!control.has_room(wanted)) {
                return failed("insufficient_disk");
            }
            in.read(buffer.data(), static_cast<std::streamsize>(wanted));
            const auto got = static_cast<std::uint64_t>(in.gcount());
            // Fewer bytes than wanted without a read error means that the source ended before its
            // listed size.
            if (got != wanted) {
                return failed(in.bad() ? "download_failed" : "integrity_failed");
            }
            out.write(buffer.data(), static_cast<std::streamsize>(got));
            // Flushed before the bytes are counted, so a write error shows up here and the
            // reported progress does not run ahead of the file that a resume measures.
            out.flush();
            if (!out) {
                return failed("storage_error");
            }
            offset += got;
            completed += got;
            staged += got;
            control.progress(completed, file.path, staged);
        }
        // A source longer than listed is not the listed file.
        if (in.peek() != std::ifstream::traits_type::eof()) {
            return failed("integrity_failed");
        }
        out.close();
        if (!out) {
            return failed("storage_error");
        }
    }
    return {};
}

// Starts from the first file each time, as nothing of an earlier check is kept. `damaged` is
// appended to and not cleared, so callers pass an empty vector.
TransferOutcome check_tool_files(const fs::path& folder, const std::vector<ToolFile>& files,
                                 std::uint64_t chunk_bytes, TransferControl& control,
                                 std::vector<std::string>& damaged) {
    chunk_bytes = std::max<std::uint64_t>(chunk_bytes, 1);
    std::vector<char> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk_bytes, 1 << 24)));
    std::uint64_t completed = 0;
    for (const auto& file : files) {
        if (const auto why = control.interruption(); why != Interruption::None) {
            return interrupted(why);
        }
        control.progress(completed, file.path, 0);
        bool leads_out = false;
        const auto found = resolve_inside(folder, file.path, leads_out);
        if (leads_out) {
            return failed("unsafe_path");
        }
        std::error_code error;
        // A wrong size settles the matter without reading the file. Its full size still counts as
        // done, so that progress reaches the total.
        if (!found || !fs::is_regular_file(*found) ||
            fs::file_size(*found, error) != file.size_bytes) {
            damaged.push_back(file.path);
            completed += file.size_bytes;
            continue;
        }
        std::ifstream in(*found, std::ios::binary);
        Sha256 digest;
        std::uint64_t read = 0;
        while (in && read < file.size_bytes) {
            if (const auto why = control.interruption(); why != Interruption::None) {
                return interrupted(why);
            }
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto got = static_cast<std::uint64_t>(in.gcount());
            digest.update(buffer.data(), got);
            read += got;
            completed += got;
            control.progress(completed, file.path, 0);
        }
        if (read != file.size_bytes || digest.hex() != file.sha256) {
            damaged.push_back(file.path);
            // Adds the part that was not read: 60 of 100 bytes read adds 40. The min() keeps the
            // subtraction from wrapping when the file grew during the check and more than its
            // listed size was read.
            completed += file.size_bytes - std::min(read, file.size_bytes);
        }
    }
    return {};
}

} // namespace quillarby::sidecar
