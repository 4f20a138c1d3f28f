#pragma once
// The chunk list of a RIFF WAVE file, read without reading the chunks' data, and a new file
// written from it: every chunk either carried over byte for byte (header, data and pad byte) or
// replaced by new bytes. The sample data is never decoded.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

struct RiffChunk {
    std::array<char, 4> id{};
    /// Where the chunk's 8-byte header starts in the file.
    std::uint64_t offset = 0;
    /// Data bytes, without the pad byte that follows an odd size.
    std::uint32_t size = 0;

    bool is(std::string_view four) const;
    std::uint64_t data_offset() const { return offset + 8; }
};

struct RiffLayout {
    std::vector<RiffChunk> chunks;
    /// Bytes inside the RIFF extent after the last whole chunk (too few for a chunk header).
    std::uint64_t leftover_offset = 0;
    std::uint64_t leftover_size = 0;
    /// Bytes after the RIFF extent, up to the end of the file.
    std::uint64_t tail_offset = 0;
    std::uint64_t tail_size = 0;
};

/// Little-endian 32-bit numbers as RIFF files store them.
void put_le32(std::string& out, std::uint32_t value);
std::uint32_t le32(std::string_view bytes);

/// Reads the chunk list of the open WAVE file `fd` of `file_size` bytes; the reason as text when
/// it is not a little-endian RIFF WAVE file or its chunks run past the end of the file.
std::variant<RiffLayout, std::string> read_riff_layout(int fd, std::uint64_t file_size);

/// Reads one chunk's data (for the small text chunks; never the sample data).
std::optional<std::string> read_chunk_data(int fd, const RiffChunk& chunk);

/// One chunk of the new file: carried from the source, or made of new bytes.
struct ChunkOut {
    /// Set: this chunk of the source, byte for byte.
    std::optional<RiffChunk> carried;
    /// Otherwise: the chunk's id and data (a pad byte is added after an odd size).
    std::array<char, 4> id{};
    std::string data;

    static ChunkOut carry(const RiffChunk& chunk) { return {chunk, {}, {}}; }
    static ChunkOut make(std::string_view four, std::string data);
};

/// Writes a RIFF WAVE file to `out`: the header with the size of what follows, `chunks` in
/// order, then the source's leftover and tail bytes as they were. The reason as text on failure.
std::optional<std::string> write_riff(int source, const RiffLayout& layout,
                                      const std::vector<ChunkOut>& chunks, int out);

} // namespace quillarby::sidecar
