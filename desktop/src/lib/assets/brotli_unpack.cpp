/*
 * Decodes a whole brotli stream in memory. The outer loop feeds the packed bytes window by window,
 * the inner loop drains the output that each window yields, and the decoder's last result decides
 * between finishing, feeding more and giving up.
 */
#include "brotli_unpack.h"

#include <algorithm>
#include <array>
#include <brotli/decode.h>
#include <memory>
#include <new>

namespace quillarby::desktop {
namespace {

constexpr std::size_t window_size = 4096;

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const noexcept {
        BrotliDecoderDestroyInstance(state);
    }
};

} // namespace

std::optional<std::vector<std::uint8_t>> brotli_unpack(std::span<const std::uint8_t> packed) {
    const std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    // Running out of memory is thrown, which keeps it apart from the empty result that stands for
    // bad data.
    if (!decoder) {
        throw std::bad_alloc();
    }
    std::vector<std::uint8_t> unpacked;
    unpacked.reserve(packed.size());
    std::array<std::uint8_t, window_size> out_window{};

    std::size_t consumed = 0;
    for (;;) {
        const std::size_t in_window = std::min(window_size, packed.size() - consumed);
        const std::uint8_t* next_in = packed.data() + consumed;
        std::size_t available_in = in_window;
        BrotliDecoderResult result;
        do {
            // Each pass reuses the output window from its start; the bytes up to the advanced
            // `next_out` are appended before the next pass overwrites them.
            std::uint8_t* next_out = out_window.data();
            std::size_t available_out = out_window.size();
            result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                   &available_out, &next_out, nullptr);
            unpacked.insert(unpacked.end(), out_window.data(), next_out);
        } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
        // Counts only what the decoder took: 5,000 packed bytes go in as 4,096 and then 904.
        consumed += in_window - available_in;

        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            if (consumed != packed.size()) {
                return std::nullopt; // bytes after the end of the stream
            }
            return unpacked;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            if (consumed == packed.size()) {
                return std::nullopt; // truncated
            }
            break;
        default:
            return std::nullopt;
        }
    }
}

} // namespace quillarby::desktop
