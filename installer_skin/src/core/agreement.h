#pragma once
// The end-user licence agreement in the three interface languages.

#include <string_view>

namespace quillarby::skin {

inline constexpr int kLanguageEnglish = 1033;
inline constexpr int kLanguageTraditionalChinese = 1028;

// English for 1033, Traditional Chinese for 1028, Simplified Chinese for any other id.
std::u16string_view agreement_text(int language_id);

} // namespace quillarby::skin
