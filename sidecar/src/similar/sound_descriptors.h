#pragma once
// Descriptors of a sound for "find similar". Per frame of the mono mix: spectral centroid,
// spread, rolloff and flatness, zero-crossing rate, loudness and twelve MFCCs (aubio); over the
// frames that are not silence, their mean and spread; then the sound's length and how much of it
// is not silence. Distances are taken between vectors standardised by the library's statistics
// (z-scores), each value weighted by how much it tells of a sound's character.

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

using SoundDescriptors = std::vector<double>;

/// Changes whenever the values a vector holds change meaning: stored vectors of another version
/// are computed again.
inline constexpr int kDescriptorVersion = 2;

/// How many values a descriptor vector holds.
std::size_t descriptor_size();

/// The descriptors of an audio file; the reason as text when it cannot be read or is empty.
std::variant<SoundDescriptors, std::string> describe_sound(const std::filesystem::path& file);

/// Per value, the mean and standard deviation over a library's vectors.
struct DescriptorStatistics {
    std::vector<double> mean;
    std::vector<double> deviation;
};

/// The statistics of the vectors of the right size among `vectors`.
DescriptorStatistics descriptor_statistics(const std::vector<const SoundDescriptors*>& vectors);

/// The vector as z-scores of the statistics, each bounded to ±4 (one odd value does not decide a
/// comparison); a value that does not vary in the library is 0.
SoundDescriptors standardised(const SoundDescriptors& values, const DescriptorStatistics& stats);

/// The weighted distance of two standardised vectors. Vectors of different sizes are infinitely
/// far apart.
double descriptor_distance(const SoundDescriptors& a, const SoundDescriptors& b);

/// The score shown for a distance: 100 for the same sound, falling towards 0.
double similarity_score(double distance);

} // namespace quillarby::sidecar
