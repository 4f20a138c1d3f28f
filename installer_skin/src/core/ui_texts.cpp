/*
 * Supplies the painted wording and the font face to paint it in. Fixed texts come from a table
 * indexed by UiText, with headings and status lines reaching it through the page's
 * ProgressHeading. Traditional Chinese is a separate last step: the Simplified text is looked up
 * and swapped for its twin just before drawing. Labels with a number or version in them are built
 * as new strings.
 */
#include "ui_texts.h"

#include <array>
#include <optional>

namespace quillarby::skin {
namespace {

struct UiTextForms {
    std::u16string_view english;
    std::u16string_view simplified;
    std::u16string_view traditional;
};

// In UiText order. The Simplified texts are all different, so a Simplified text has at most one
// Traditional twin whatever order the search takes.
constexpr std::array<UiTextForms, 9> kTexts{{
    {u"Quillarby Setup", u"Quillarby 安装程序", u"Quillarby 安裝程式"},
    {u"Quillarby", u"Quillarby", u"Quillarby"},
    {u"AI AUDIO SEARCH ENGINE", u"AI 音频搜索引擎", u"AI 音頻搜尋引擎"},
    {u"Installing Quillarby", u"正在安装 Quillarby", u"正在安裝 Quillarby"},
    {u"Installation incomplete", u"安装未完成", u"安裝未完成"},
    {u"Uninstalling Quillarby", u"正在卸载 Quillarby", u"正在卸載 Quillarby"},
    {u"Installing files and runtime", u"正在安装文件与运行环境", u"正在安裝檔案與執行環境"},
    {u"Review the installation log before closing", u"查看详细日志后关闭安装器",
     u"檢視詳細日誌後關閉安裝程式"},
    {u"Removing application files", u"正在移除程序文件", u"正在移除程式檔案"},
}};

std::u16string ascii_to_u16(const std::string& text) {
    // Widens char by char, which is right for ASCII alone; the callers here pass digits and plain
    // punctuation.
    return {text.begin(), text.end()};
}

} // namespace

std::u16string_view ui_text(UiText which, bool chinese) {
    // The enum value is the table index, so a new UiText needs its row at the same place in
    // kTexts.
    const UiTextForms& forms = kTexts[static_cast<std::size_t>(which)];
    return chinese ? forms.simplified : forms.english;
}

std::u16string_view traditional_twin(std::u16string_view text) {
    for (const UiTextForms& forms : kTexts) {
        if (text == forms.simplified) {
            return forms.traditional;
        }
    }
    // English and built-up texts come back unchanged. The result then still views the caller's
    // characters, which must outlive it.
    return text;
}

std::u16string_view text_to_draw(std::u16string_view text, bool traditional) {
    return traditional ? traditional_twin(text) : text;
}

namespace {

struct ProgressTexts {
    UiText heading;
    UiText status;
};

// Pairs the heading with its status line so the two cannot drift apart; None has no texts, and the
// callers turn that into an empty view.
std::optional<ProgressTexts> progress_texts(ProgressHeading heading) {
    switch (heading) {
    case ProgressHeading::Installing:
        return ProgressTexts{UiText::HeadingInstalling, UiText::StatusInstalling};
    case ProgressHeading::Incomplete:
        return ProgressTexts{UiText::HeadingIncomplete, UiText::StatusIncomplete};
    case ProgressHeading::Uninstalling:
        return ProgressTexts{UiText::HeadingUninstalling, UiText::StatusUninstalling};
    case ProgressHeading::None:
        break;
    }
    return std::nullopt;
}

} // namespace

std::u16string_view heading_text(ProgressHeading heading, bool chinese) {
    const auto texts = progress_texts(heading);
    return texts ? ui_text(texts->heading, chinese) : std::u16string_view{};
}

std::u16string_view status_text(ProgressHeading heading, bool chinese) {
    const auto texts = progress_texts(heading);
    return texts ? ui_text(texts->status, chinese) : std::u16string_view{};
}

std::u16string version_label(std::u16string_view version) {
    std::u16string label = u"v";
    label += version;
    label += u" \u00B7 Windows x64";
    return label;
}

std::u16string step_counter_text(int page_index) {
    // The zero is a fixed character, so the page must have one digit: page 2 gives "02 / 03".
    return ascii_to_u16("0" + std::to_string(page_index) + " / 03");
}

std::u16string percentage_text(int percent) {
    return ascii_to_u16(std::to_string(percent) + "%");
}

std::u16string_view family_for_text(std::u16string_view text, bool mono) {
    for (char16_t unit : text) {
        // One such unit decides for the whole text, even when mono is asked for. Surrogates start
        // at 0xD800 and so count as well, while the middle dot of the version label, U+00B7, does
        // not.
        if (unit >= 0x2E80) {
            return kFamilyCjk;
        }
    }
    return mono ? kFamilyMono : kFamilyLatin;
}

std::u16string_view family_for_font(bool mono, bool chinese) {
    // Mono wins over Chinese here, the reverse of family_for_text, because a font is created
    // before its text is known.
    if (mono) {
        return kFamilyMono;
    }
    return family_for_control(chinese);
}

std::u16string_view family_for_control(bool chinese) {
    return chinese ? kFamilyCjk : kFamilyLatin;
}

} // namespace quillarby::skin
