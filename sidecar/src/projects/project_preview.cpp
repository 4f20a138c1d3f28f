/*
 * Writes and reads the two files that make up a project's preview, and computes waveform peaks
 * from audio that is already open. An export copies the source into a temporary WAV, or writes
 * silence when nothing could be copied, then writes a JSON manifest, and only then renames both to
 * their final names. Reading a preview needs both final files and takes the date and length from
 * the manifest. Failures to write or open come back as text.
 */
#include "projects/project_preview.h"

#include "sound/sound_file.h"

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sndfile.h>
#include <system_error>

namespace quillarby::sidecar {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr double kLongestPreviewSeconds = 60;
constexpr int kSilenceRate = 48000;
constexpr int kSilenceSeconds = 3;

// unique_ptr skips the deleter for a null handle, so a failed sf_open needs no cleanup. Closing a
// written file also completes its WAV header, so the file is finished only once its Writer goes
// out of scope.
struct Closer {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using Writer = std::unique_ptr<SNDFILE, Closer>;

std::optional<std::string> write_silence(const fs::path& file) {
    SF_INFO info{};
    info.samplerate = kSilenceRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    Writer out(sf_open(file.c_str(), SFM_WRITE, &info));
    if (!out) {
        // With no handle to ask, sf_strerror(nullptr) gives the reason for the last failed open.
        return std::string("Cannot write the preview: ") + sf_strerror(nullptr);
    }
    // One second of interleaved stereo is 48000 * 2 = 96000 floats. sf_writef_float counts frames,
    // not floats, so three passes of 48000 write 144000 frames.
    const std::vector<float> silence(static_cast<std::size_t>(kSilenceRate) * 2, 0.0F);
    for (int second = 0; second < kSilenceSeconds; ++second) {
        sf_writef_float(out.get(), silence.data(), kSilenceRate);
    }
    return std::nullopt;
}

/// Copies at most a minute of `input` into `file`; false when the source does not read.
bool copy_audio(SoundFile* input, const fs::path& file, double& seconds) {
    if (input == nullptr || input->info().channels < 1 || input->info().samplerate < 1) {
        return false;
    }
    SF_INFO info{};
    info.samplerate = input->info().samplerate;
    info.channels = input->info().channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    Writer out(sf_open(file.c_str(), SFM_WRITE, &info));
    if (!out) {
        return false;
    }
    // At 44100 Hz the limit is 2646000 frames: 645 full blocks of 4096 make 2641920, and the last
    // read asks for the remaining 4080. A shorter source ends the loop when a read returns
    // nothing.
    const auto limit = static_cast<sf_count_t>(kLongestPreviewSeconds * info.samplerate);
    std::vector<float> block(static_cast<std::size_t>(4096) * info.channels);
    sf_count_t written = 0;
    while (written < limit) {
        const sf_count_t wanted = std::min<sf_count_t>(4096, limit - written);
        const sf_count_t got = sf_readf_float(input->handle(), block.data(), wanted);
        if (got <= 0) {
            break;
        }
        sf_writef_float(out.get(), block.data(), got);
        written += got;
    }
    seconds = static_cast<double>(written) / info.samplerate;
    // A source that opens but yields no frames counts as not copied, so the caller falls back to
    // silence.
    return written > 0;
}

} // namespace

PreviewFiles preview_files(const fs::path& project) {
    const fs::path stem = project.parent_path() / project.stem();
    return {fs::path(stem.string() + ".preview.wav"), fs::path(stem.string() + ".preview.json")};
}

std::optional<PreviewState> read_preview(const fs::path& project) {
    const auto files = preview_files(project);
    std::error_code error;
    if (!fs::is_regular_file(files.audio, error) || !fs::is_regular_file(files.manifest, error)) {
        return std::nullopt;
    }
    std::ifstream in(files.manifest);
    // With exceptions off, a parse error gives a discarded value, which is not an object and so
    // fails the next check.
    const json manifest = json::parse(in, nullptr, false);
    if (!manifest.is_object()) {
        return std::nullopt;
    }
    PreviewState state;
    state.exported_at = manifest.value("exported_at", std::string());
    const auto duration = manifest.find("duration");
    state.duration =
        duration != manifest.end() && duration->is_number() ? duration->get<double>() : 0;
    const auto project_time = fs::last_write_time(project, error);
    const auto manifest_time = fs::last_write_time(files.manifest, error);
    state.outdated = !error && project_time > manifest_time;
    return state;
}

std::optional<std::string> write_preview(const fs::path& project, SoundFile* source,
                                         const std::string& exported_at) {
    const auto files = preview_files(project);
    const fs::path audio_part = files.audio.string() + ".part";
    const fs::path manifest_part = files.manifest.string() + ".part";
    double seconds = 0;
    if (!copy_audio(source, audio_part, seconds)) {
        // Replaces the 0 left by a failed copy. The silence goes to the same temporary path,
        // overwriting anything the copy had begun there.
        seconds = kSilenceSeconds;
        if (auto failed = write_silence(audio_part)) {
            return failed;
        }
    }
    {
        // The inner scope closes the stream, and so writes out its buffer, before the manifest is
        // renamed below.
        std::ofstream out(manifest_part, std::ios::trunc);
        out << json{{"exported_at", exported_at},
                    {"duration", seconds},
                    {"bounds_mode", "time_sel"}}
                   .dump();
        if (!out) {
            std::error_code ignored;
            fs::remove(audio_part, ignored);
            return "Cannot write the preview manifest.";
        }
    }
    std::error_code error;
    // Each temporary file lies beside its target, so the rename stays in one folder and replaces
    // an older preview. On a first export read_preview finds nothing until the manifest, moved
    // last, is there too.
    fs::rename(audio_part, files.audio, error);
    if (!error) {
        fs::rename(manifest_part, files.manifest, error);
    }
    if (error) {
        std::error_code ignored;
        fs::remove(audio_part, ignored);
        fs::remove(manifest_part, ignored);
        return "Cannot write the preview: " + error.message();
    }
    return std::nullopt;
}

std::variant<AudioPeaks, std::string> read_audio_peaks(std::variant<SoundFile, std::string> opened,
                                                       int max_points) {
    if (auto* reason = std::get_if<std::string>(&opened)) {
        return *reason;
    }
    auto& file = std::get<SoundFile>(opened);
    const SF_INFO& info = file.info();
    if (info.channels < 1 || info.samplerate < 1) {
        return std::string("The audio has no channels.");
    }
    // The point count comes from the length in the header, so the collector can be sized before
    // any audio is read; the blocks then keep memory use independent of the file's length.
    const int points = stored_peak_points(info.frames, info.samplerate);
    PeakCollector collector(info.channels, points, info.frames);
    std::vector<float> block(static_cast<std::size_t>(4096) * info.channels);
    for (;;) {
        const sf_count_t got = sf_readf_float(file.handle(), block.data(), 4096);
        if (got <= 0) {
            break;
        }
        collector.add(block.data(), static_cast<std::size_t>(got));
    }
    // The peaks are gathered at the stored resolution first and cut down to the caller's
    // max_points only at the end.
    return AudioPeaks{reduce_peaks(collector.take(), max_points),
                      static_cast<double>(info.frames) / info.samplerate};
}

} // namespace quillarby::sidecar
