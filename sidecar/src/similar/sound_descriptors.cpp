#include "similar/sound_descriptors.h"

#include "sound/sound_file.h"

#include <aubio/aubio.h>
#include <cmath>
#include <limits>
#include <memory>

namespace quillarby::sidecar {

namespace {

constexpr uint_t kWindow = 1024;
constexpr uint_t kHop = 512;
constexpr uint_t kFilters = 40;
constexpr uint_t kCoefficients = 13;
/// The part of a sound that is analysed: enough for its character, bounded in time.
constexpr double kAnalysedSeconds = 30.0;
constexpr const char* kShapeMethods[] = {"centroid", "spread",   "skewness", "kurtosis",
                                         "slope",    "decrease", "rolloff"};
constexpr std::size_t kShapeCount = std::size(kShapeMethods);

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
using Specdesc = AubioPtr<aubio_specdesc_t, del_aubio_specdesc>;

struct RunningStats {
    std::vector<double> sum;
    std::vector<double> squares;
    explicit RunningStats(std::size_t size) : sum(size, 0.0), squares(size, 0.0) {}
    void add(std::size_t index, double value) {
        if (!std::isfinite(value)) {
            return;
        }
        sum[index] += value;
        squares[index] += value * value;
    }
};

} // namespace

std::size_t descriptor_size() {
    return 2 * kCoefficients + kShapeCount;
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
    Fvec shape(new_fvec(1));
    Pvoc pvoc(new_aubio_pvoc(kWindow, kHop));
    Mfcc mfcc(new_aubio_mfcc(kWindow, kFilters, kCoefficients, rate));
    std::vector<Specdesc> shapes;
    for (const char* method : kShapeMethods) {
        shapes.emplace_back(new_aubio_specdesc(method, kWindow));
    }
    if (!hop || !grain || !coefficients || !shape || !pvoc || !mfcc) {
        return std::string("The audio analysis could not start.");
    }
    for (const auto& descriptor : shapes) {
        if (!descriptor) {
            return std::string("The audio analysis could not start.");
        }
    }

    RunningStats stats(kCoefficients + kShapeCount);
    std::vector<float> frames(static_cast<std::size_t>(kHop) * info.channels);
    const auto limit = static_cast<sf_count_t>(kAnalysedSeconds * info.samplerate);
    sf_count_t read_total = 0;
    std::size_t blocks = 0;
    while (read_total < limit) {
        const sf_count_t got = sf_readf_float(sound.handle(), frames.data(), kHop);
        if (got <= 0) {
            break;
        }
        read_total += got;
        for (uint_t i = 0; i < kHop; ++i) {
            float mixed = 0.0F;
            if (static_cast<sf_count_t>(i) < got) {
                for (int c = 0; c < info.channels; ++c) {
                    mixed += frames[static_cast<std::size_t>(i) * info.channels + c];
                }
                mixed /= static_cast<float>(info.channels);
            }
            hop->data[i] = mixed;
        }
        aubio_pvoc_do(pvoc.get(), hop.get(), grain.get());
        aubio_mfcc_do(mfcc.get(), grain.get(), coefficients.get());
        for (uint_t k = 0; k < kCoefficients; ++k) {
            stats.add(k, coefficients->data[k]);
        }
        for (std::size_t s = 0; s < kShapeCount; ++s) {
            aubio_specdesc_do(shapes[s].get(), grain.get(), shape.get());
            stats.add(kCoefficients + s, shape->data[0]);
        }
        ++blocks;
    }
    if (blocks == 0) {
        return std::string("The file holds no audio.");
    }
    SoundDescriptors values(descriptor_size(), 0.0);
    const auto n = static_cast<double>(blocks);
    for (uint_t k = 0; k < kCoefficients; ++k) {
        const double mean = stats.sum[k] / n;
        values[k] = mean;
        values[kCoefficients + k] = std::sqrt(std::max(0.0, stats.squares[k] / n - mean * mean));
    }
    for (std::size_t s = 0; s < kShapeCount; ++s) {
        values[2 * kCoefficients + s] = stats.sum[kCoefficients + s] / n;
    }
    return values;
}

double descriptor_distance(const SoundDescriptors& a, const SoundDescriptors& b,
                           const std::vector<double>& scale) {
    if (a.size() != b.size()) {
        return std::numeric_limits<double>::infinity();
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double unit = i < scale.size() && scale[i] > 1e-12 ? scale[i] : 1.0;
        const double difference = (a[i] - b[i]) / unit;
        sum += difference * difference;
    }
    return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, a.size())));
}

std::vector<double> descriptor_scale(const std::vector<const SoundDescriptors*>& vectors) {
    std::vector<double> scale(descriptor_size(), 0.0);
    std::vector<double> mean(descriptor_size(), 0.0);
    std::size_t count = 0;
    for (const auto* vector : vectors) {
        if (vector == nullptr || vector->size() != descriptor_size()) {
            continue;
        }
        ++count;
        for (std::size_t i = 0; i < mean.size(); ++i) {
            mean[i] += (*vector)[i];
        }
    }
    if (count < 2) {
        return scale;
    }
    for (auto& value : mean) {
        value /= static_cast<double>(count);
    }
    for (const auto* vector : vectors) {
        if (vector == nullptr || vector->size() != descriptor_size()) {
            continue;
        }
        for (std::size_t i = 0; i < scale.size(); ++i) {
            const double difference = (*vector)[i] - mean[i];
            scale[i] += difference * difference;
        }
    }
    for (auto& value : scale) {
        value = std::sqrt(value / static_cast<double>(count));
    }
    return scale;
}

double similarity_score(double distance) {
    if (!std::isfinite(distance) || distance < 0.0) {
        return 0.0;
    }
    return 100.0 / (1.0 + distance);
}

} // namespace quillarby::sidecar
