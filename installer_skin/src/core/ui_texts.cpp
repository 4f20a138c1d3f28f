#include "ui_texts.h"

#include <array>
#include <utility>

namespace quillarby::skin {
namespace {

struct TextPair {
    std::u16string_view english;
    std::u16string_view simplified;
};

constexpr std::array<TextPair, 9> kTexts{{
    {u"Quillarby Setup", u"Quillarby 安装程序"},
    {u"Quillarby", u"Quillarby"},
    {u"AI AUDIO SEARCH ENGINE", u"AI 音频搜索引擎"},
    {u"Installing Quillarby", u"正在安装 Quillarby"},
    {u"Installation incomplete", u"安装未完成"},
    {u"Uninstalling Quillarby", u"正在卸载 Quillarby"},
    {u"Installing files and runtime", u"正在安装文件与运行环境"},
    {u"Review the installation log before closing", u"查看详细日志后关闭安装器"},
    {u"Removing application files", u"正在移除程序文件"},
}};

// Simplified -> Traditional, searched in this order.
constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 8> kTwins{{
    {u"Quillarby 安装程序", u"Quillarby 安裝程式"},
    {u"AI 音频搜索引擎", u"AI 音頻搜尋引擎"},
    {u"安装未完成", u"安裝未完成"},
    {u"正在安装 Quillarby", u"正在安裝 Quillarby"},
    {u"正在卸载 Quillarby", u"正在卸載 Quillarby"},
    {u"查看详细日志后关闭安装器", u"檢視詳細日誌後關閉安裝程式"},
    {u"正在安装文件与运行环境", u"正在安裝檔案與執行環境"},
    {u"正在移除程序文件", u"正在移除程式檔案"},
}};

std::u16string ascii_to_u16(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace

std::u16string_view ui_text(UiText which, bool chinese) {
    const TextPair& pair = kTexts[static_cast<std::size_t>(which)];
    return chinese ? pair.simplified : pair.english;
}

std::u16string_view traditional_twin(std::u16string_view text) {
    for (const auto& [simplified, traditional] : kTwins) {
        if (text == simplified) {
            return traditional;
        }
    }
    return text;
}

std::u16string_view text_to_draw(std::u16string_view text, bool traditional) {
    return traditional ? traditional_twin(text) : text;
}

std::u16string_view heading_text(ProgressHeading heading, bool chinese) {
    switch (heading) {
    case ProgressHeading::Installing:
        return ui_text(UiText::HeadingInstalling, chinese);
    case ProgressHeading::Incomplete:
        return ui_text(UiText::HeadingIncomplete, chinese);
    case ProgressHeading::Uninstalling:
        return ui_text(UiText::HeadingUninstalling, chinese);
    case ProgressHeading::None:
        break;
    }
    return {};
}

std::u16string_view status_text(ProgressHeading heading, bool chinese) {
    switch (heading) {
    case ProgressHeading::Installing:
        return ui_text(UiText::StatusInstalling, chinese);
    case ProgressHeading::Incomplete:
        return ui_text(UiText::StatusIncomplete, chinese);
    case ProgressHeading::Uninstalling:
        return ui_text(UiText::StatusUninstalling, chinese);
    case ProgressHeading::None:
        break;
    }
    return {};
}

std::u16string version_label(std::u16string_view version) {
    std::u16string label = u"v";
    label += version;
    label += u" \u00B7 Windows x64";
    return label;
}

std::u16string step_counter_text(int page_index) {
    return ascii_to_u16("0" + std::to_string(page_index) + " / 03");
}

std::u16string percentage_text(int percent) {
    return ascii_to_u16(std::to_string(percent) + "%");
}

std::u16string_view family_for_text(std::u16string_view text, bool mono) {
    for (char16_t unit : text) {
        if (unit >= 0x2E80) {
            return kFamilyCjk;
        }
    }
    return mono ? kFamilyMono : kFamilyLatin;
}

std::u16string_view family_for_font(bool mono, bool chinese) {
    if (mono) {
        return kFamilyMono;
    }
    return family_for_control(chinese);
}

std::u16string_view family_for_control(bool chinese) {
    return chinese ? kFamilyCjk : kFamilyLatin;
}

} // namespace quillarby::skin
