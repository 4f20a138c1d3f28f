#pragma once
// The painted texts in English and Simplified Chinese, their Traditional twins, and the font
// family each painted text takes.

#include "page_table.h"

#include <string>
#include <string_view>

namespace quillarby::skin {

enum class UiText {
    WindowTitle,
    ProductWord,
    Subtitle,
    HeadingInstalling,
    HeadingIncomplete,
    HeadingUninstalling,
    StatusInstalling,
    StatusIncomplete,
    StatusUninstalling,
};

// English while `chinese` is clear, else Simplified Chinese.
std::u16string_view ui_text(UiText which, bool chinese);

// The Traditional twin of a Simplified text (exact match of one of the eight pairs), or the
// text itself.
std::u16string_view traditional_twin(std::u16string_view text);

// The text actually drawn: the twin while the Traditional flag is set.
std::u16string_view text_to_draw(std::u16string_view text, bool traditional);

std::u16string_view heading_text(ProgressHeading heading, bool chinese);
std::u16string_view status_text(ProgressHeading heading, bool chinese);

// "v<version> · Windows x64".
std::u16string version_label(std::u16string_view version);
// "0%d / 03".
std::u16string step_counter_text(int page_index);
// "%d%".
std::u16string percentage_text(int percent);

inline constexpr std::u16string_view kFamilyCjk = u"Microsoft YaHei UI";
inline constexpr std::u16string_view kFamilyMono = u"Consolas";
inline constexpr std::u16string_view kFamilyLatin = u"Segoe UI";

// Any unit at or above U+2E80 picks the CJK face; else mono or the Latin face.
std::u16string_view family_for_text(std::u16string_view text, bool mono);
// Face of a GDI font the skin creates (fixed when it is created).
std::u16string_view family_for_font(bool mono, bool chinese);
// Face of the text painted on push buttons and check boxes.
std::u16string_view family_for_control(bool chinese);

} // namespace quillarby::skin
