#pragma once
// The sound-learning export file (.qblearn): a JSON document
//   {"format": "quillarby.sound-learning", "version": 1, "exportId", "profileId", "exportedAt",
//    "choices": [{"path", "name", "size", "weight", "tags"}], "layouts": [{…}]}
// Every choice names a sound by path, file name and size, or carries only tags (taste only).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

inline constexpr std::string_view kLearningFileFormat = "quillarby.sound-learning";

struct LearningChoice {
    std::string path;
    std::string name;
    std::optional<std::int64_t> size;
    double weight = 1.0;
    std::vector<std::string> tags;
};

struct LearningFile {
    std::string export_id;
    std::string profile_id;
    std::vector<LearningChoice> choices;
    /// Accepted composition layouts, kept as they were written.
    std::vector<nlohmann::json> layouts;
};

/// Reads a learning file; the reason as text when it is not one.
std::variant<LearningFile, std::string> parse_learning_file(std::string_view text);

/// Writes a learning file.
std::string write_learning_file(const LearningFile& file, std::string_view exported_at);

/// What identifies a file across imports: its export id, else a digest of its bytes.
std::string learning_file_key(const LearningFile& file, std::string_view text);

} // namespace quillarby::sidecar
