/*
 * Checks the agreement texts for their layout, the order of their clauses, repeated sentences and
 * the choice of text by language id. The helpers cut a text into views without copying, so what
 * agreement_text returns must stay alive while the lines are in use. Ids 1033, 2052 and 1028 stand
 * for the English, Simplified and Traditional texts throughout.
 */
#include "agreement.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillarby::skin {
namespace {

// Splits at CR LF and leaves the mark out of each line. The final mark adds no extra line: "a", CR
// LF, CR LF gives "a" and one empty line. A tail without a mark is reported as a failure and
// dropped.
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
        // The length counts UTF-16 units, not bytes, so an edit that changes a text's length needs
        // a new number in the table.
        EXPECT_EQ(text.size(), row.length);
        const auto lines = crlf_lines(text);
        // Stops the test here on a wrong count, as lines[0] is read next. The 34 lines are 17
        // paragraphs, each with its blank line.
        ASSERT_EQ(lines.size(), 34u);
        EXPECT_EQ(lines[0], row.title);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Paragraphs with a blank line after each; no stray CR or LF inside a line.
            EXPECT_EQ(lines[i].empty(), i % 2 == 1) << i;
            EXPECT_EQ(lines[i].find_first_of(u"\r\n"), std::u16string_view::npos) << i;
        }
    }
}

// The fourteen numbered clauses, in order, with their headings in the three languages. Every
// text holds each clause exactly once, as the paragraph in its place.
struct Clause {
    std::u16string_view english;
    std::u16string_view simplified;
    std::u16string_view traditional;
};

constexpr Clause kClauses[] = {
    {u"1. Definitions. ", u"一、定义。", u"一、定義。"},
    {u"2. Grant of licence. ", u"二、许可授予。", u"二、許可授予。"},
    {u"3. Restrictions. ", u"三、限制。", u"三、限制。"},
    {u"4. Your content. ", u"四、您的内容。", u"四、您的內容。"},
    {u"5. Third-party plug-ins and hosts. ", u"五、第三方插件与宿主。", u"五、第三方外掛與宿主。"},
    {u"6. Online features. ", u"六、在线功能。", u"六、線上功能。"},
    {u"7. Privacy. ", u"七、隐私。", u"七、隱私。"},
    {u"8. Updates and beta versions. ", u"八、更新与测试版。", u"八、更新與測試版。"},
    {u"9. Ownership. ", u"九、所有权。", u"九、所有權。"},
    {u"10. Termination. ", u"十、终止。", u"十、終止。"},
    {u"11. No warranty. ", u"十一、不提供担保。", u"十一、不提供擔保。"},
    {u"12. Limitation of liability. ", u"十二、责任限制。", u"十二、責任限制。"},
    {u"13. Export and governing law. ", u"十三、出口与适用法律。", u"十三、出口與適用法律。"},
    {u"14. Entire agreement. ", u"十四、完整协议。", u"十四、完整協議。"},
};

// The heading that opens a paragraph, or empty when the paragraph opens with none of them.
std::u16string_view clause_heading(std::u16string_view paragraph,
                                   std::u16string_view Clause::*language) {
    // No heading is the start of another, since "1. " doesn't match "10. ", so the order of the
    // search can't change the result.
    for (const Clause& clause : kClauses) {
        if (paragraph.starts_with(clause.*language)) {
            return clause.*language;
        }
    }
    return {};
}

TEST(SkinAgreement, EveryTextHoldsTheFourteenClausesInOrderOnce) {
    struct Row {
        int language;
        // A pointer to member selects the language column, so one loop serves all three texts.
        std::u16string_view Clause::*heading;
    };
    const Row rows[] = {
        {1033, &Clause::english},
        {2052, &Clause::simplified},
        {1028, &Clause::traditional},
    };
    constexpr std::size_t kFirstClauseLine = 4;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        const auto lines = crlf_lines(agreement_text(row.language));
        ASSERT_EQ(lines.size(), 34u);
        std::vector<std::u16string_view> headings;
        // Steps over the blank lines, which have odd indexes.
        for (std::size_t i = 0; i < lines.size(); i += 2) {
            const std::u16string_view heading = clause_heading(lines[i], row.heading);
            if (!heading.empty()) {
                headings.push_back(heading);
            }
        }
        // A missing or repeated clause changes this count. Together with the comparison by
        // position below, it proves that each heading opens exactly one paragraph, in order.
        ASSERT_EQ(headings.size(), std::size(kClauses));
        for (std::size_t n = 0; n < std::size(kClauses); ++n) {
            SCOPED_TRACE(n + 1);
            EXPECT_EQ(headings[n], kClauses[n].*row.heading);
            EXPECT_TRUE(lines[kFirstClauseLine + 2 * n].starts_with(kClauses[n].*row.heading));
        }
    }
}

// A sentence repeated from one clause into another (or a clause shortened and repeated) is
// caught here: no sentence appears twice in a text.
TEST(SkinAgreement, NoSentenceIsRepeated) {
    for (const int language : {1033, 2052, 1028}) {
        SCOPED_TRACE(language);
        const std::u16string_view text = agreement_text(language);
        std::vector<std::u16string_view> sentences;
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            // A full stop ends a sentence only before a space, so one inside a number or name
            // doesn't. The last stop of a paragraph has CR after it, and that CR ends the sentence
            // instead.
            const bool english_end = c == u'.' && i + 1 < text.size() && text[i + 1] == u' ';
            if (english_end || c == u'。' || c == u'\r') {
                // The piece includes its end mark. "1. Definitions. " is cut into "1." and
                // "Definitions.", with 2 and 12 units, and both fall below the limit.
                const std::u16string_view sentence = text.substr(start, i + 1 - start);
                // Clause headings ("1. Definitions.") and blank lines are not sentences.
                if (sentence.size() > 24) {
                    sentences.push_back(sentence);
                }
                start = i + 1;
                while (start < text.size() && (text[start] == u' ' || text[start] == u'\n')) {
                    ++start;
                }
                // The loop's own increment then lands on start, the first unit of the next
                // sentence.
                i = start - 1;
            }
        }
        for (std::size_t a = 0; a < sentences.size(); ++a) {
            // Starting at a + 1 compares each pair once and no sentence with itself.
            for (std::size_t b = a + 1; b < sentences.size(); ++b) {
                EXPECT_TRUE(sentences[a] != sentences[b])
                    << "sentence " << a << " repeats as sentence " << b;
            }
        }
    }
}

TEST(SkinAgreement, LanguageIdPicksTheText) {
    // Ids 3076 and 0 must give the very text of 2052, while 1028 and 1033 each differ from it.
    EXPECT_EQ(agreement_text(2052), agreement_text(3076));
    EXPECT_EQ(agreement_text(2052), agreement_text(0));
    EXPECT_NE(agreement_text(1028), agreement_text(2052));
    EXPECT_NE(agreement_text(1033), agreement_text(2052));
    EXPECT_EQ(agreement_text(1033).substr(0, 9), u"Quillarby");
}

} // namespace
} // namespace quillarby::skin
