/*
 * Turns an audio file into a vector of numbers and compares such vectors. describe_sound mixes the
 * file to mono, measures it hop by hop through aubio, and reduces the frames that are not silent
 * to loudness-weighted means and deviations, plus a length and a sounding share. For a comparison,
 * descriptor_statistics runs over the library's vectors first, standardised then puts each vector
 * on that common scale, descriptor_distance measures two of the results, and similarity_score maps
 * the distance to a percentage. All steps rely on the same vector layout, set by the Feature enum
 * and the constants after it.
 */
#include "similar/sound_descriptors.h"

#include "sound/sound_file.h"

#include <algorithm>
#include <aubio/aubio.h>
#include <cmath>
#include <limits>
#include <memory>

namespace quillarby::sidecar {

namespace {

// The window spans two hops, so neighbouring frames overlap by half. At 44100 Hz a bin is about 43
// Hz wide and a frame advances by about 11.6 ms.
constexpr uint_t kWindow = 1024;
constexpr uint_t kHop = 512;
constexpr uint_t kFilters = 40;
constexpr uint_t kCoefficients = 13; // the first (overall level) is left out of the vector
/// Flatter than white noise at this level below it counts as tonal alike.
constexpr double kFlattestDb = -30.0;
/// The part of a sound that is analysed: enough for its character, bounded in time.
constexpr double kAnalysedSeconds = 30.0;
/// Frames quieter than this, or this far below the loudest frame, are silence.
constexpr double kSilenceDb = -70.0;
constexpr double kBelowLoudestDb = 30.0;
constexpr double kRolloffShare = 0.85;
constexpr double kTiny = 1e-12;
constexpr double kMaxZ = 4.0;

/// The per-frame features, in vector order.
enum Feature : std::size_t {
    kCentroid, // log(1 + Hz)
    kSpread,   // log(1 + Hz)
    kRolloff,  // log(1 + Hz)
    kFlatness, // dB, 0 for white noise
    kZeroCrossings,
    kLoudness, // RMS in dBFS
    kFirstMfcc,
    // Coefficient 0 is skipped, so 6 + 13 - 1 gives 18 features.
    kFeatures = kFirstMfcc + kCoefficients - 1,
};
// Layout of a vector: means at 0 to 17, deviations of the same features at 18 to 35, length at 36,
// sounding share at 37, 38 values in all. Stored vectors carry this order, so a change to it needs
// a new kDescriptorVersion.
constexpr std::size_t kDuration = 2 * kFeatures; // log(1 + seconds)
constexpr std::size_t kSounding = kDuration + 1; // share of frames that are not silence
constexpr std::size_t kSize = kSounding + 1;

/// How much each value counts in a distance: the spectral shape and the MFCCs most; the level
/// of a sound little (the same sound louder is still the same sound); the flatness, which noise
/// under a sound moves first, and its spread over time least.
double weight_of(std::size_t index) {
    if (index == kDuration) {
        return 1.5;
    }
    if (index == kSounding) {
        return 0.5;
    }
    // The second half of the vector repeats the features as deviations. Index 23, for example, is
    // 23 - 18 = 5, the deviation of kLoudness, and weighs 0.75.
    const bool mean = index < kFeatures;
    const std::size_t feature = mean ? index : index - kFeatures;
    if (feature == kLoudness) {
        return mean ? 0.25 : 0.75;
    }
    if (feature == kFlatness) {
        return mean ? 0.25 : 0.1;
    }
    return mean ? 1.0 : 0.5;
}

double decibels(double power) {
    // kTiny keeps the logarithm finite: a power of 0 gives -120 dB instead of minus infinity.
    return 10.0 * std::log10(power + kTiny);
}

/// The spectral features of one frame from its magnitudes.
void spectral_features(const cvec_t& grain, double rate, std::vector<double>& frame) {
    const uint_t bins = grain.length;
    const double bin_hz = rate / static_cast<double>(kWindow);
    double total = 0.0;
    double weighted = 0.0;
    double log_sum = 0.0;
    for (uint_t k = 0; k < bins; ++k) {
        const double power = static_cast<double>(grain.norm[k]) * grain.norm[k];
        total += power;
        weighted += power * k * bin_hz;
        log_sum += std::log(power + kTiny);
    }
    // A frame without energy gets fixed zeros, because the centroid and the spread divide by the
    // total.
    if (total <= kTiny) {
        frame[kCentroid] = frame[kSpread] = frame[kRolloff] = 0.0;
        frame[kFlatness] = 0.0;
        return;
    }
    const double centroid = weighted / total;
    double spread = 0.0;
    double running = 0.0;
    double rolloff = 0.0;
    bool rolled = false;
    for (uint_t k = 0; k < bins; ++k) {
        const double power = static_cast<double>(grain.norm[k]) * grain.norm[k];
        const double hz = k * bin_hz;
        spread += power * (hz - centroid) * (hz - centroid);
        running += power;
        // The rolloff is the frequency of the first bin at which the running power reaches 85 % of
        // the total; the flag keeps later bins from overwriting it.
        if (!rolled && running >= kRolloffShare * total) {
            rolloff = hz;
            rolled = true;
        }
    }
    frame[kCentroid] = std::log1p(centroid);
    frame[kSpread] = std::log1p(std::sqrt(spread / total));
    frame[kRolloff] = std::log1p(rolloff);
    // Flatness is the geometric mean of the power over its arithmetic mean, as a difference in dB.
    // Means of 0.001 and 0.1 give -30 - (-10) = -20 dB. The geometric mean comes from a sum of
    // logarithms, since a product over hundreds of small powers would underflow.
    const double geometric = std::exp(log_sum / bins);
    const double arithmetic = total / bins;
    frame[kFlatness] = std::max(kFlattestDb, decibels(geometric) - decibels(arithmetic));
}

// The aubio delete function is a template argument, so the deleter holds no state and every early
// return in describe_sound releases whatever was created.
template <typename T, void (*Delete)(T*)> struct AubioDeleter {
    void operator()(T* object) const {
        if (object != nullptr) {
            Delete(object);
        }
    }
};
template <typename T, void (*Delete)(T*)>
using AubioPtr = std::unique_ptr<T, AubioDeleter<T, Delete>>;

using Fvec = AubioPtr<fvec_t, del_fvec>;
using Cvec = AubioPtr<cvec_t, del_cvec>;
using Pvoc = AubioPtr<aubio_pvoc_t, del_aubio_pvoc>;
using Mfcc = AubioPtr<aubio_mfcc_t, del_aubio_mfcc>;

} // namespace

std::size_t descriptor_size() {
    return kSize;
}

std::variant<SoundDescriptors, std::string> describe_sound(const std::filesystem::path& file) {
    auto opened = SoundFile::open(file);
    if (auto* reason = std::get_if<std::string>(&opened)) {
        return *reason;
    }
    const SoundFile& sound = std::get<SoundFile>(opened);
    const SF_INFO& info = sound.info();
    if (info.channels < 1 || info.samplerate < 1) {
        return std::string("The file holds no audio.");
    }
    const auto rate = static_cast<uint_t>(info.samplerate);
    Fvec hop(new_fvec(kHop));
    Cvec grain(new_cvec(kWindow));
    Fvec coefficients(new_fvec(kCoefficients));
    Pvoc pvoc(new_aubio_pvoc(kWindow, kHop));
    Mfcc mfcc(new_aubio_mfcc(kWindow, kFilters, kCoefficients, rate));
    if (!hop || !grain || !coefficients || !pvoc || !mfcc) {
        return std::string("The audio analysis could not start.");
    }

    std::vector<std::vector<double>> frames;
    // Samples arrive interleaved, so one hop needs room for kHop values per channel.
    std::vector<float> samples(static_cast<std::size_t>(kHop) * info.channels);
    const auto limit = static_cast<sf_count_t>(kAnalysedSeconds * info.samplerate);
    sf_count_t read_total = 0;
    // The limit is tested before each read, so the last block may run slightly past it. At 44100
    // Hz the limit is 1,323,000 frames and a long file stops after 2584 blocks, at 1,323,008.
    while (read_total < limit) {
        const sf_count_t got = sf_readf_float(sound.handle(), samples.data(), kHop);
        if (got <= 0) {
            break;
        }
        read_total += got;
        double energy = 0.0;
        std::size_t crossings = 0;
        // Runs over the whole hop even when fewer frames were read: the rest is filled with zeros,
        // which also clears what the previous block left in the buffer.
        for (uint_t i = 0; i < kHop; ++i) {
            float mixed = 0.0F;
            if (static_cast<sf_count_t>(i) < got) {
                for (int c = 0; c < info.channels; ++c) {
                    mixed += samples[static_cast<std::size_t>(i) * info.channels + c];
                }
                mixed /= static_cast<float>(info.channels);
            }
            hop->data[i] = mixed;
            energy += static_cast<double>(mixed) * mixed;
            // Zero counts as positive. Only neighbours within one hop are compared, so a frame has
            // at most 511 crossings.
            if (i > 0 && (mixed >= 0.0F) != (hop->data[i - 1] >= 0.0F)) {
                ++crossings;
            }
        }
        // The phase vocoder keeps earlier samples to fill its window, so hops must be passed once
        // each and in order. The MFCC step reads the spectrum this call has just written to grain.
        aubio_pvoc_do(pvoc.get(), hop.get(), grain.get());
        aubio_mfcc_do(mfcc.get(), grain.get(), coefficients.get());
        std::vector<double> frame(kFeatures, 0.0);
        spectral_features(*grain, static_cast<double>(rate), frame);
        frame[kZeroCrossings] = static_cast<double>(crossings) / kHop;
        frame[kLoudness] = decibels(energy / kHop);
        for (uint_t k = 1; k < kCoefficients; ++k) {
            const double value = coefficients->data[k];
            // A single NaN or infinity would spread through the weighted sums into the whole
            // file's mean and deviation.
            frame[kFirstMfcc + k - 1] = std::isfinite(value) ? value : 0.0;
        }
        frames.push_back(std::move(frame));
    }
    if (frames.empty()) {
        return std::string("The file holds no audio.");
    }

    // Only the frames that sound describe the sound; a silent file is described whole.
    double loudest = -std::numeric_limits<double>::infinity();
    for (const auto& frame : frames) {
        loudest = std::max(loudest, frame[kLoudness]);
    }
    // With the loudest frame at -10 dB the floor is -40 dB; with it at -55 dB the fixed -70 dB
    // applies. The loudest frame passes unless it is itself at -70 dB or below, so the list stays
    // empty only for a file that is silent throughout.
    const double floor = std::max(kSilenceDb, loudest - kBelowLoudestDb);
    // Holds pointers into frames, which must not grow or be reordered from here on.
    std::vector<const std::vector<double>*> sounding;
    for (const auto& frame : frames) {
        if (frame[kLoudness] > floor) {
            sounding.push_back(&frame);
        }
    }
    if (sounding.empty()) {
        for (const auto& frame : frames) {
            sounding.push_back(&frame);
        }
    }

    // Louder frames weigh more (by their amplitude): what a sound is lies in its loud part more
    // than in its tail, which noise or a fade changes first.
    SoundDescriptors values(kSize, 0.0);
    double weights = 0.0;
    for (const auto* frame : sounding) {
        // A frame at 0 dB weighs 1 and one at -20 dB weighs 0.1. Loudness cannot fall below about
        // -120 dB, so the sum stays above zero and can be divided by.
        weights += std::pow(10.0, (*frame)[kLoudness] / 20.0);
    }
    for (std::size_t f = 0; f < kFeatures; ++f) {
        double sum = 0.0;
        double squares = 0.0;
        for (const auto* frame : sounding) {
            const double weight = std::pow(10.0, (*frame)[kLoudness] / 20.0);
            sum += weight * (*frame)[f];
            squares += weight * (*frame)[f] * (*frame)[f];
        }
        const double mean = sum / weights;
        values[f] = mean;
        // The variance is the mean of the squares minus the square of the mean. Rounding can push
        // it just below zero for a constant feature, and the square root would then be NaN.
        values[kFeatures + f] = std::sqrt(std::max(0.0, squares / weights - mean * mean));
    }
    // The length is that of the whole file, not of the analysed part; the count of frames read
    // stands in when the file gives no length.
    const double seconds = info.frames > 0 ? static_cast<double>(info.frames) / info.samplerate
                                           : static_cast<double>(read_total) / info.samplerate;
    values[kDuration] = std::log1p(seconds);
    values[kSounding] = static_cast<double>(sounding.size()) / static_cast<double>(frames.size());
    return values;
}

DescriptorStatistics descriptor_statistics(const std::vector<const SoundDescriptors*>& vectors) {
    DescriptorStatistics stats{std::vector<double>(kSize, 0.0), std::vector<double>(kSize, 0.0)};
    std::size_t count = 0;
    for (const auto* vector : vectors) {
        if (vector == nullptr || vector->size() != kSize) {
            continue;
        }
        ++count;
        for (std::size_t i = 0; i < kSize; ++i) {
            stats.mean[i] += (*vector)[i];
        }
    }
    if (count == 0) {
        return stats;
    }
    for (auto& value : stats.mean) {
        value /= static_cast<double>(count);
    }
    // Must skip the same vectors as the first pass, because the squares are divided by the count
    // taken there.
    for (const auto* vector : vectors) {
        if (vector == nullptr || vector->size() != kSize) {
            continue;
        }
        for (std::size_t i = 0; i < kSize; ++i) {
            const double difference = (*vector)[i] - stats.mean[i];
            stats.deviation[i] += difference * difference;
        }
    }
    for (auto& value : stats.deviation) {
        // Divides by the count, not by the count less one: values 2 and 4 have mean 3 and
        // deviation 1. A single vector gives deviations of 0, which standardised turns into zeros.
        value = std::sqrt(value / static_cast<double>(count));
    }
    return stats;
}

SoundDescriptors standardised(const SoundDescriptors& values, const DescriptorStatistics& stats) {
    // Sizes that do not fit leave the values as they are; a vector of the wrong size then gets an
    // infinite distance from descriptor_distance.
    if (values.size() != kSize || stats.mean.size() != kSize || stats.deviation.size() != kSize) {
        return values;
    }
    SoundDescriptors z(kSize, 0.0);
    for (std::size_t i = 0; i < kSize; ++i) {
        // Dividing by a deviation close to zero would blow rounding noise up to the bound.
        // Otherwise a value of 10 with mean 4 and deviation 1 gives 6, cut to 4.
        if (stats.deviation[i] > 1e-9) {
            z[i] = std::clamp((values[i] - stats.mean[i]) / stats.deviation[i], -kMaxZ, kMaxZ);
        }
    }
    return z;
}

double descriptor_distance(const SoundDescriptors& a, const SoundDescriptors& b) {
    if (a.size() != b.size() || a.size() != kSize) {
        return std::numeric_limits<double>::infinity();
    }
    double sum = 0.0;
    double weights = 0.0;
    for (std::size_t i = 0; i < kSize; ++i) {
        const double difference = a[i] - b[i];
        sum += weight_of(i) * difference * difference;
        weights += weight_of(i);
    }
    // Dividing by the sum of the weights keeps the scale independent of them: vectors that differ
    // by 1 in every value are 1 apart. Values bounded to ±4 differ by at most 8, so the distance
    // is at most 8 too.
    return std::sqrt(sum / weights);
}

double similarity_score(double distance) {
    if (!std::isfinite(distance) || distance < 0.0) {
        return 0.0;
    }
    // Distance 0 scores 100, 1 scores 50 and 3 scores 25. The largest distance of two bounded
    // vectors, 8, still scores about 11; the infinite one was answered with 0 above.
    return 100.0 / (1.0 + distance);
}

} // namespace quillarby::sidecar
