#pragma once
// Local UCS classification without models: a sound's name and texts are matched against the UCS
// subcategory names, category names and synonyms of the table.

#include "ucs/ucs_table.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillarby::sidecar {

/// The texts of a sound that say what it is.
struct SoundTexts {
    /// The file name without its extension.
    std::string name;
    /// Description, tags and the recorder's category fields, in any order.
    std::vector<std::string> metadata;
};

struct UcsMatch {
    const UcsRow* row = nullptr;
    /// 0..1: 1 when the name begins with the CatID, lower the fewer words agree.
    double confidence = 0;
};

class UcsMatcher {
public:
    /// The table must outlive the matcher.
    explicit UcsMatcher(const std::vector<UcsRow>& table);

    /// The best subcategory for the sound, or nothing when too little agrees.
    std::optional<UcsMatch> match(const SoundTexts& sound) const;

private:
    struct Hit {
        std::size_t row;
        int weight;
    };
    void add_phrase(std::string_view text, std::size_t row, int weight);
    /// Adds the weights of every phrase of `words` to `scores`, times `factor`.
    void score_words(const std::vector<std::string>& words, int factor,
                     std::vector<int>& scores) const;

    const std::vector<UcsRow>& table_;
    std::unordered_map<std::string, std::vector<Hit>> phrases_;
    std::unordered_map<std::string, std::size_t> catids_;
    std::size_t longest_phrase_ = 1;
};

/// The lower-case words of a text, each without a plural "s" (letters and digits; other
/// characters separate words; bytes of non-ASCII letters are kept).
std::vector<std::string> ucs_words(std::string_view text);

} // namespace quillarby::sidecar
