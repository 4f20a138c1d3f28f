/*
 * Builds WAVE files as byte strings from lists of chunks and takes such strings apart again into
 * the same kind of list. Writing goes through chunk_bytes, which adds the size field and the
 * padding; reading goes through chunks_from, which serves both a whole file and the inside of a
 * LIST chunk. As both directions share one chunk type, a test can compare the chunks before and
 * after an edit with a plain equality. A chunk that does not fit the bytes it came in ends in
 * std::runtime_error, not in a shortened list.
 */
#include "riff_fixture.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quillarby::sidecar::testing {

namespace {

// Least significant byte first, whatever the host's own byte order: 8000 is 0x1F40 and becomes 40
// 1F 00 00.
std::string le32(std::uint32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    }
    return out;
}

std::string le16(std::uint16_t value) {
    return {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
}

// Goes from the highest byte down, shifting the earlier ones up. Without the cast to unsigned char
// a byte of 0x80 or more could be sign-extended and overwrite the higher bits.
std::uint32_t read_le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value =
            (value << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    }
    return value;
}

std::string chunk_bytes(const TestChunk& chunk) {
    // The size field leaves the pad byte out, so a reader has to infer it from an odd size: 801
    // bytes of data are stored with size 801 and take 8 + 801 + 1 = 810 bytes.
    std::string out = chunk.id + le32(static_cast<std::uint32_t>(chunk.data.size())) + chunk.data;
    if (chunk.data.size() % 2 == 1) {
        out.push_back('\0');
    }
    return out;
}

/// Parses a sequence of chunks (file body or LIST data) from `at` to the end.
std::vector<TestChunk> chunks_from(const std::string& bytes, std::size_t at, std::string* pads) {
    std::vector<TestChunk> chunks;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) {
            throw std::runtime_error("bytes left over after the last chunk");
        }
        const std::uint32_t size = read_le32(bytes, at + 4);
        // The pad byte is counted too, so input that ends right after the data of an odd-sized
        // chunk is refused.
        if (bytes.size() - at - 8 < size + size % 2) {
            throw std::runtime_error("a chunk runs past the end");
        }
        chunks.push_back({bytes.substr(at, 4), bytes.substr(at + 8, size)});
        // Pad values are collected, not checked, so a test can see what was really written there.
        if (size % 2 == 1 && pads != nullptr) {
            pads->push_back(bytes[at + 8 + size]);
        }
        at += 8 + size + size % 2;
    }
    return chunks;
}

} // namespace

std::string riff_wave_bytes(const std::vector<TestChunk>& chunks) {
    std::string body = "WAVE";
    for (const auto& chunk : chunks) {
        body += chunk_bytes(chunk);
    }
    // The size covers "WAVE" and the chunks but not the 8 bytes before them; with no chunks it is
    // 4.
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

ParsedWave parse_riff_wave(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        throw std::runtime_error("not a RIFF WAVE file");
    }
    ParsedWave wave;
    // Kept as read and not compared with the real length, which is left to the caller.
    wave.riff_size = read_le32(bytes, 4);
    wave.chunks = chunks_from(bytes, 12, &wave.pads);
    return wave;
}

std::vector<TestChunk> list_entries(const std::string& list_data) {
    // Starting at 4 skips the list type, such as adtl or INFO; data of 4 bytes or fewer gives no
    // entries.
    return chunks_from(list_data, 4, nullptr);
}

std::vector<TestChunk> marked_wave_chunks() {
    // PCM, mono, 8000 Hz, 8 bits.
    const std::string fmt = le16(1) + le16(1) + le32(8000) + le32(8000) + le16(1) + le16(8);
    std::string samples;
    for (int i = 0; i < 801; ++i) {
        // i * 37 % 100 runs over 0 to 99, so the samples lie between 78 and 177, around the 8-bit
        // midpoint of 128.
        samples.push_back(static_cast<char>(128 + ((i * 37) % 100) - 50));
    }
    std::string bext(602, '\0');
    bext.replace(0, 12, "old bext txt");
    bext.replace(256, 10, "Originator");
    // Two cue points: id, position, "data", chunk start, block start, sample offset.
    std::string cue = le32(2);
    // The id times 100 is both position and sample offset, which puts the points at samples 100
    // and 200 of the 801.
    for (const std::uint32_t id : {1u, 2u}) {
        cue += le32(id) + le32(id * 100) + "data" + le32(0) + le32(0) + le32(id * 100);
    }
    // One forward loop from 100 to 400.
    std::string smpl = le32(0) + le32(0) + le32(125000) + le32(60) + le32(0) + le32(0) + le32(0) +
                       le32(1) + le32(0);
    smpl += le32(7) + le32(0) + le32(100) + le32(400) + le32(0) + le32(0);
    std::string adtl = "adtl";
    // The explicit lengths keep the closing zero in each name. With the 4-byte id the labels are
    // 11 and 9 bytes long, so both need padding.
    for (const auto& [id, name] :
         {std::pair{1u, std::string("Impact\0", 7)}, std::pair{2u, std::string("Tail\0", 5)}}) {
        adtl += chunk_bytes({"labl", le32(id) + name});
    }
    std::string info = "INFO";
    info += chunk_bytes({"ISFT", std::string("Field Recorder 2\0", 17)});
    info += chunk_bytes({"INAM", std::string("Old title\0", 10)});
    return {
        {"fmt ", fmt},     {"bext", bext}, {"iXML", "<BWFXML>1</BWFXML>x"}, // odd size
        {"data", samples},                                                  // odd size
        {"cue ", cue},     {"smpl", smpl}, {"LIST", adtl},
        {"LIST", info},
    };
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string file_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // This covers a failed open as well, since writing to a stream that never opened leaves it in
    // a failed state.
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

} // namespace quillarby::sidecar::testing
