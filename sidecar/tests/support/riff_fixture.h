#pragma once
// WAVE files built chunk by chunk, and read back chunk by chunk, for tests of edits that must
// carry chunks byte for byte (markers, loops, iXML, sample data).

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace quillarby::sidecar::testing {

struct TestChunk {
    std::string id;
    std::string data;
    bool operator==(const TestChunk&) const = default;
};

/// Shown by id and size in test failures rather than as raw bytes.
inline void PrintTo(const TestChunk& chunk, std::ostream* out) {
    *out << chunk.id << " (" << chunk.data.size() << " bytes)";
}

/// A RIFF WAVE file of these chunks; a chunk of odd size is followed by a zero pad byte.
std::string riff_wave_bytes(const std::vector<TestChunk>& chunks);

struct ParsedWave {
    /// The RIFF size field.
    std::uint32_t riff_size = 0;
    std::vector<TestChunk> chunks;
    /// The pad bytes after the odd-sized chunks, in order (each must be there).
    std::string pads;
};

/// Reads a RIFF WAVE file's chunks; throws std::runtime_error when they do not add up.
ParsedWave parse_riff_wave(const std::string& bytes);

/// A mono 8-bit WAVE (so its sample data has an odd size) with cue points, a loop (smpl),
/// marker names (LIST/adtl), an odd-sized iXML chunk, a broadcast chunk and a LIST/INFO chunk
/// holding a software name and a title.
std::vector<TestChunk> marked_wave_chunks();

/// The sub-chunks of a LIST chunk's data after its four-letter type.
std::vector<TestChunk> list_entries(const std::string& list_data);

std::string file_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::string& bytes);

} // namespace quillarby::sidecar::testing
