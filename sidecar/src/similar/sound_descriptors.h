#pragma once
// Timbre descriptors of a sound for "find similar": the mean and spread of its MFCCs and the mean
// of a few spectral shape measures, computed with aubio over the mono mix of its first seconds.
// Similarity is a plain distance between two descriptor vectors.

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

using SoundDescriptors = std::vector<double>;

/// How many values a descriptor vector holds.
std::size_t descriptor_size();

/// The descriptors of an audio file; the reason as text when it cannot be read or is empty.
std::variant<SoundDescriptors, std::string> describe_sound(const std::filesystem::path& file);

/// The distance of two descriptor vectors, each value divided by its scale (1 where the scale is
/// 0 or missing). Vectors of different sizes are infinitely far apart.
double descriptor_distance(const SoundDescriptors& a, const SoundDescriptors& b,
                           const std::vector<double>& scale);

/// Per value, the standard deviation over the vectors (the scale for `descriptor_distance`).
std::vector<double> descriptor_scale(const std::vector<const SoundDescriptors*>& vectors);

/// The score shown for a distance: 100 for the same sound, falling towards 0.
double similarity_score(double distance);

} // namespace quillarby::sidecar
