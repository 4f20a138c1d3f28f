/*
 * Lists the chunks of a RIFF WAVE file by their headers alone and writes a new file from such a
 * list. read_riff_layout walks from header to header and records where chunks, leftover and tail
 * lie; write_riff then takes that layout together with the same source descriptor, because carried
 * chunks are only offsets into it. Source reads use pread and leave its file position alone, while
 * output is appended at the current position of `out`. Failures come back as text or an empty
 * result, not as exceptions.
 */
#include "sound/riff_chunks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace quillarby::sidecar {

namespace {

constexpr std::size_t kCopyBlock = 1024 * 1024;
/// Text chunks are read whole; nothing the edits touch comes near this.
constexpr std::uint32_t kMaxReadChunk = 16 * 1024 * 1024;

bool read_exact(int fd, std::uint64_t offset, void* buffer, std::size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before `size` bytes were there, which counts as a failure just
        // as an error does.
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool write_all(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

/// Copies `size` bytes from `offset` of `source` to the end of `out`.
bool copy_range(int source, std::uint64_t offset, std::uint64_t size, int out,
                std::vector<char>& buffer) {
    // The buffer must hold at least kCopyBlock bytes, since a block can be that large; write_riff
    // allocates one and reuses it for every chunk.
    while (size > 0) {
        const std::size_t block =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, kCopyBlock));
        if (!read_exact(source, offset, buffer.data(), block) ||
            !write_all(out, buffer.data(), block)) {
            return false;
        }
        offset += block;
        size -= block;
    }
    return true;
}

// Takes 64 bits so that rounding up the largest 32-bit size cannot wrap to 0. A size of 5 gives 6,
// and 6 stays 6.
std::uint64_t padded(std::uint64_t size) {
    return size + (size & 1);
}

} // namespace

void put_le32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}

// Needs at least four bytes and starts with the last, the most significant. The bytes 10 27 00 00
// (hex) build up 0, 0, 0x27, then 0x2710, which is 10000. The unsigned cast keeps bytes from 0x80
// up from being sign-extended over the higher bits.
std::uint32_t le32(std::string_view bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    }
    return value;
}

bool RiffChunk::is(std::string_view four) const {
    // The length test comes first because std::equal would read past a shorter text. Case and
    // spaces count, so the format chunk is "fmt " with its trailing space.
    return four.size() == 4 && std::equal(id.begin(), id.end(), four.begin());
}

// `four` must have at least four characters, as the copy does not check. `carried` stays unset,
// which is how write_riff knows to use `data`.
ChunkOut ChunkOut::make(std::string_view four, std::string data) {
    ChunkOut chunk;
    std::copy_n(four.begin(), 4, chunk.id.begin());
    chunk.data = std::move(data);
    return chunk;
}

std::variant<RiffLayout, std::string> read_riff_layout(int fd, std::uint64_t file_size) {
    char head[12];
    if (file_size < 12 || !read_exact(fd, 0, head, sizeof(head)) ||
        std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        return std::string("The file is not a RIFF WAVE file.");
    }
    // The size field leaves out the 8 bytes of "RIFF" and the field itself, so a stored 36 means
    // the extent ends at byte 44.
    const std::uint64_t riff_end =
        8 + static_cast<std::uint64_t>(le32(std::string_view(head + 4, 4)));
    if (riff_end > file_size) {
        return std::string("The WAVE file is damaged: it is shorter than its header says.");
    }
    RiffLayout layout;
    std::uint64_t at = 12;
    while (riff_end - at >= 8) {
        char header[8];
        if (!read_exact(fd, at, header, sizeof(header))) {
            return std::string("The WAVE file could not be read.");
        }
        RiffChunk chunk;
        std::memcpy(chunk.id.data(), header, 4);
        chunk.offset = at;
        chunk.size = le32(std::string_view(header + 4, 4));
        // Computed in 64 bits, so a huge chunk size cannot wrap round and slip under riff_end.
        const std::uint64_t data_end = chunk.data_offset() + chunk.size;
        if (data_end > riff_end) {
            return std::string("The WAVE file is damaged: a chunk runs past its end.");
        }
        layout.chunks.push_back(chunk);
        // A last chunk of odd size may lack its pad byte.
        at = std::min(riff_end, data_end + (chunk.size & 1));
    }
    layout.leftover_offset = at;
    layout.leftover_size = riff_end - at;
    layout.tail_offset = riff_end;
    layout.tail_size = file_size - riff_end;
    return layout;
}

// Gives nullopt both for a chunk over the limit and for a failed read; a chunk without data gives
// an empty string instead.
std::optional<std::string> read_chunk_data(int fd, const RiffChunk& chunk) {
    if (chunk.size > kMaxReadChunk) {
        return std::nullopt;
    }
    std::string data(chunk.size, '\0');
    if (!read_exact(fd, chunk.data_offset(), data.data(), data.size())) {
        return std::nullopt;
    }
    return data;
}

std::optional<std::string> write_riff(int source, const RiffLayout& layout,
                                      const std::vector<ChunkOut>& chunks, int out) {
    // Counts "WAVE", the leftover and each chunk with header and pad, but not the tail, which lies
    // outside the RIFF extent. One new chunk of 5 bytes and no leftover gives 4 + 8 + 6 = 18. The
    // total is checked before anything is written, and passing it also means each chunk size fits
    // its 32-bit field.
    std::uint64_t body = 4 + layout.leftover_size;
    for (const auto& chunk : chunks) {
        body += 8 + padded(chunk.carried ? chunk.carried->size : chunk.data.size());
    }
    if (body > std::numeric_limits<std::uint32_t>::max()) {
        return std::string("The new WAVE file would be larger than a RIFF file can be.");
    }
    std::string header = "RIFF";
    put_le32(header, static_cast<std::uint32_t>(body));
    header += "WAVE";
    std::vector<char> buffer(kCopyBlock);
    if (!write_all(out, header.data(), header.size())) {
        return std::string("Writing the new file failed: ") + std::strerror(errno);
    }
    for (const auto& chunk : chunks) {
        bool written = false;
        if (chunk.carried) {
            const RiffChunk& from = *chunk.carried;
            // Only the last chunk can lack its pad byte. If it has 5 data bytes and the extent
            // ends right after them, 13 bytes are present against the 14 expected, so one zero
            // byte is added below to match the size already in the header.
            const std::uint64_t present = std::min<std::uint64_t>(
                8 + padded(from.size), layout.leftover_offset - from.offset);
            written = copy_range(source, from.offset, present, out, buffer);
            if (written && present < 8 + padded(from.size)) {
                written = write_all(out, "", 1); // the pad byte the source lacked
            }
        } else {
            std::string bytes(chunk.id.data(), 4);
            put_le32(bytes, static_cast<std::uint32_t>(chunk.data.size()));
            bytes += chunk.data;
            if (chunk.data.size() & 1) {
                bytes.push_back('\0');
            }
            written = write_all(out, bytes.data(), bytes.size());
        }
        if (!written) {
            return std::string("Writing the new file failed: ") + std::strerror(errno);
        }
    }
    // The tail starts where the leftover ends, so a single copy covers both.
    if (!copy_range(source, layout.leftover_offset, layout.leftover_size + layout.tail_size, out,
                    buffer)) {
        return std::string("Writing the new file failed: ") + std::strerror(errno);
    }
    return std::nullopt;
}

} // namespace quillarby::sidecar
