#include "agreement.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillarby::skin {
namespace {

std::vector<std::u16string_view> crlf_lines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(u"\r\n", start);
        if (end == std::u16string_view::npos) {
            ADD_FAILURE() << "text does not end in CR LF";
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(SkinAgreement, ThreeTextsOfThirtyFourCrLfLines) {
    struct Row {
        int language;
        std::size_t length;
        std::u16string_view title;
    };
    const Row rows[] = {
        {1033, 5350, u"Quillarby End-User License Agreement"},
        {2052, 1574, u"Quillarby 最终用户许可协议"},
        {1028, 1596, u"Quillarby 終端使用者許可協議"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        const std::u16string_view text = agreement_text(row.language);
        EXPECT_EQ(text.size(), row.length);
        const auto lines = crlf_lines(text);
        ASSERT_EQ(lines.size(), 34u);
        EXPECT_EQ(lines[0], row.title);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Paragraphs with a blank line after each; no stray CR or LF inside a line.
            EXPECT_EQ(lines[i].empty(), i % 2 == 1) << i;
            EXPECT_EQ(lines[i].find_first_of(u"\r\n"), std::u16string_view::npos) << i;
        }
    }
}

TEST(SkinAgreement, LanguageIdPicksTheText) {
    EXPECT_EQ(agreement_text(2052), agreement_text(3076));
    EXPECT_EQ(agreement_text(2052), agreement_text(0));
    EXPECT_NE(agreement_text(1028), agreement_text(2052));
    EXPECT_NE(agreement_text(1033), agreement_text(2052));
    EXPECT_EQ(agreement_text(1033).substr(0, 9), u"Quillarby");
}

} // namespace
} // namespace quillarby::skin
