#include "ucs/ucs_matcher.h"

#include <algorithm>
#include <array>
#include <set>

namespace quillarby::sidecar {

namespace {

// How much one agreeing phrase counts for a row.
constexpr int kSubcategoryWeight = 4;
constexpr int kCategoryWeight = 2;
constexpr int kSynonymWeight = 1;
// Words of the name count twice as much as words of the other texts.
constexpr int kNameFactor = 2;
constexpr int kMetadataFactor = 1;
/// A row needs this score: one synonym in the name, or a category word in the texts.
constexpr int kMinimumScore = 2;
/// Scores this far above the minimum are nearly certain.
constexpr double kConfidenceScale = 6.0;
constexpr double kMostConfident = 0.95;

// Words that say nothing about what a sound is: little words, catch-all names and the
// bookkeeping of recordings ("Take 12", "Stereo Edit").
constexpr std::array kEmptyWords = {"a",       "an",      "and",     "the",  "of",   "in",
                                    "on",      "to",      "for",     "with", "misc", "other",
                                    "general", "various", "take",    "tk",   "mono", "stereo",
                                    "edit",    "final",   "version", "copy"};

bool is_empty_word(std::string_view word) {
    return std::find(kEmptyWords.begin(), kEmptyWords.end(), word) != kEmptyWords.end();
}

bool is_word_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string joined(const std::vector<std::string>& words, std::size_t first, std::size_t count) {
    std::string phrase;
    for (std::size_t i = first; i < first + count; ++i) {
        if (!phrase.empty()) {
            phrase += ' ';
        }
        phrase += words[i];
    }
    return phrase;
}

} // namespace

std::vector<std::string> ucs_words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && !is_word_byte(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && is_word_byte(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        if (i == start) {
            continue;
        }
        std::string word = lower_ascii(text.substr(start, i - start));
        if (word.size() > 3 && word.back() == 's' && word[word.size() - 2] != 's') {
            word.pop_back();
        }
        words.push_back(std::move(word));
    }
    return words;
}

UcsMatcher::UcsMatcher(const std::vector<UcsRow>& table) : table_(table) {
    for (std::size_t row = 0; row < table.size(); ++row) {
        const UcsRow& entry = table[row];
        catids_.emplace(lower_ascii(entry.catid), row);
        add_phrase(entry.subcategory, row, kSubcategoryWeight);
        add_phrase(entry.category, row, kCategoryWeight);
        for (const auto& synonym : entry.synonyms) {
            add_phrase(synonym, row, kSynonymWeight);
        }
    }
}

void UcsMatcher::add_phrase(std::string_view text, std::size_t row, int weight) {
    const auto words = ucs_words(text);
    if (words.empty() || (words.size() == 1 && is_empty_word(words.front()))) {
        return;
    }
    longest_phrase_ = std::max(longest_phrase_, words.size());
    auto& hits = phrases_[joined(words, 0, words.size())];
    // A phrase counts once per row, with its strongest weight (a subcategory that is also
    // listed among its own synonyms).
    for (auto& hit : hits) {
        if (hit.row == row) {
            hit.weight = std::max(hit.weight, weight);
            return;
        }
    }
    hits.push_back({row, weight});
}

void UcsMatcher::score_words(const std::vector<std::string>& words, int factor,
                             std::vector<int>& scores) const {
    // Each distinct phrase of the text counts once.
    std::set<std::string> seen;
    for (std::size_t first = 0; first < words.size(); ++first) {
        for (std::size_t count = 1; count <= longest_phrase_ && first + count <= words.size();
             ++count) {
            auto phrase = joined(words, first, count);
            const auto found = phrases_.find(phrase);
            if (found == phrases_.end() || !seen.insert(std::move(phrase)).second) {
                continue;
            }
            for (const auto& hit : found->second) {
                scores[hit.row] += hit.weight * factor;
            }
        }
    }
}

std::optional<UcsMatch> UcsMatcher::match(const SoundTexts& sound) const {
    // A name in the UCS form "CatID_FXName_…" names its subcategory itself.
    const auto underscore = sound.name.find('_');
    if (underscore != std::string::npos && underscore > 0) {
        const auto found = catids_.find(lower_ascii(sound.name.substr(0, underscore)));
        if (found != catids_.end()) {
            return UcsMatch{&table_[found->second], 1.0};
        }
    }

    std::vector<int> scores(table_.size(), 0);
    score_words(ucs_words(sound.name), kNameFactor, scores);
    std::vector<std::string> metadata_words;
    for (const auto& text : sound.metadata) {
        auto words = ucs_words(text);
        // Texts are separate: a phrase never spans two of them.
        metadata_words.insert(metadata_words.end(), words.begin(), words.end());
        metadata_words.emplace_back();
    }
    score_words(metadata_words, kMetadataFactor, scores);

    // Of rows with the same score the most general wins: the standard gives a category's
    // general row the shortest CatID ("RAIN", "WHSH"); then the table's order decides.
    std::size_t best = 0;
    for (std::size_t row = 1; row < scores.size(); ++row) {
        if (scores[row] > scores[best] ||
            (scores[row] == scores[best] && table_[row].catid.size() < table_[best].catid.size())) {
            best = row;
        }
    }
    if (scores.empty() || scores[best] < kMinimumScore) {
        return std::nullopt;
    }
    const double above = static_cast<double>(scores[best] - kMinimumScore + 1);
    const double confidence = std::min(kMostConfident, above / (above + kConfidenceScale) + 0.3);
    return UcsMatch{&table_[best], confidence};
}

} // namespace quillarby::sidecar
