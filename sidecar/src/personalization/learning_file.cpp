/*
 * Reads and writes the JSON document that carries sound-learning choices and layouts, and derives
 * a key that identifies such a file. Parsing returns either the file or a sentence saying why it
 * was refused: faults in the document's frame refuse it whole, while faults in a single entry only
 * affect that entry. The writer leaves out optional fields that are unset, which the reader
 * accepts as absent.
 */
#include "personalization/learning_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// Both counts are inclusive: 200000 choices pass and 200001 refuse the file.
constexpr std::size_t kMaxChoices = 200000;
constexpr std::size_t kMaxLayouts = 10000;
constexpr double kMaxWeight = 100.0;

// A missing member and one that is not a string both read as empty text, so callers cannot tell
// them apart.
std::string text_member(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::optional<LearningChoice> read_choice(const json& entry) {
    if (!entry.is_object())
        return std::nullopt;
    LearningChoice choice;
    choice.path = text_member(entry, "path");
    choice.name = text_member(entry, "name");
    // A size that is negative, fractional or not a number is left unset, and the choice is still
    // kept.
    if (const auto size = entry.find("size");
        size != entry.end() && size->is_number_integer() && size->get<std::int64_t>() >= 0)
        choice.size = size->get<std::int64_t>();
    if (const auto weight = entry.find("weight"); weight != entry.end() && weight->is_number()) {
        const double value = weight->get<double>();
        // A weight of zero or less rejects the entire choice, whereas a missing or non-numeric one
        // keeps the default.
        if (!std::isfinite(value) || value <= 0.0)
            return std::nullopt;
        // Large weights are capped rather than refused: 250 becomes 100, while 2.5 stays as it is.
        choice.weight = std::min(value, kMaxWeight);
    }
    if (const auto tags = entry.find("tags"); tags != entry.end() && tags->is_array()) {
        for (const auto& tag : *tags) {
            if (tag.is_string() && !tag.get<std::string>().empty())
                choice.tags.push_back(tag.get<std::string>());
        }
    }
    return choice;
}

} // namespace

std::variant<LearningFile, std::string> parse_learning_file(std::string_view text) {
    // With exceptions turned off, malformed text yields a discarded value, which the next check
    // turns into a message.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::string("The file is not sound-learning data.");
    if (text_member(document, "format") != kLearningFileFormat)
        return std::string("The file is not sound-learning data.");
    const auto version = document.find("version");
    if (version == document.end() || !version->is_number_integer() || version->get<int>() != 1)
        return std::string("The file was written by a newer version.");
    const auto choices = document.find("choices");
    if (choices == document.end() || !choices->is_array())
        return std::string("The file is not sound-learning data.");
    if (choices->size() > kMaxChoices)
        return std::string("The file holds too many choices.");

    LearningFile file;
    file.export_id = text_member(document, "exportId");
    file.profile_id = text_member(document, "profileId");
    for (const auto& entry : *choices) {
        // An entry that names nothing usable still counts, as a choice that is not found.
        file.choices.push_back(read_choice(entry).value_or(LearningChoice{}));
    }
    // Layouts may be absent, but when the member is there it must be an array; null refuses the
    // file. The limit counts all elements, including the non-objects skipped below, so unlike
    // choices the resulting list can be shorter than the array.
    if (const auto layouts = document.find("layouts"); layouts != document.end()) {
        if (!layouts->is_array() || layouts->size() > kMaxLayouts)
            return std::string("The file is not sound-learning data.");
        for (const auto& layout : *layouts) {
            if (layout.is_object())
                file.layouts.push_back(layout);
        }
    }
    return file;
}

// The export time is written for information only; parse_learning_file does not read it back. dump
// throws if a string is not valid UTF-8.
std::string write_learning_file(const LearningFile& file, std::string_view exported_at) {
    json choices = json::array();
    for (const auto& choice : file.choices) {
        json entry = {{"path", choice.path}, {"name", choice.name}, {"weight", choice.weight}};
        if (choice.size)
            entry["size"] = *choice.size;
        if (!choice.tags.empty())
            entry["tags"] = choice.tags;
        choices.push_back(std::move(entry));
    }
    const json document = {{"format", kLearningFileFormat}, {"version", 1},
                           {"exportId", file.export_id},    {"profileId", file.profile_id},
                           {"exportedAt", exported_at},     {"choices", std::move(choices)},
                           {"layouts", file.layouts}};
    return document.dump(2) + "\n";
}

// Files with the same export id share a key even when their bytes differ. Without an id the key
// follows the exact text, so a changed space gives another key. The two prefixes keep both sorts
// of key apart.
std::string learning_file_key(const LearningFile& file, std::string_view text) {
    if (!file.export_id.empty())
        return "export:" + file.export_id;
    // FNV-1a, 64 bits: stable across runs and builds.
    std::uint64_t hash = 14695981039346656037ull;
    // Bytes are taken as unsigned: a negative char would be sign-extended and flip the upper bits
    // of the hash as well.
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen hex digits and the terminating null. Zero padding keeps the length fixed, so a hash
    // of 0xab prints as 00000000000000ab.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("bytes:") + digits;
}

} // namespace quillarby::sidecar
