// The language setting's names and its default from the host locale.
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/platform/env.h>

namespace vdk::cvar {
namespace {

struct LanguageRow {
  Language language;
  std::string_view name;
  std::string_view code;  // the ISO 639-1 code a locale name starts with
};
// The first row doubles as the fallback of LanguageName, so English has to stay first.
constexpr std::array<LanguageRow, 5> kLanguages{{
    {Language::kEnglish, "english", "en"},
    {Language::kFrench, "french", "fr"},
    {Language::kGerman, "german", "de"},
    {Language::kItalian, "italian", "it"},
    {Language::kSpanish, "spanish", "es"},
}};

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string_view LanguageName(Language language) {
  for (const LanguageRow& row : kLanguages) {
    if (row.language == language) return row.name;
  }
  return kLanguages[0].name;
}

std::optional<Language> ParseLanguageName(std::string_view text) {
  // Only the input is lowered, so the names in the table must be lower case to match.
  const std::string lower = Lower(text);
  for (const LanguageRow& row : kLanguages) {
    if (lower == row.name) return row.language;
  }
  return std::nullopt;
}

Language LanguageOfLocale(std::string_view locale) {
  // Cuts the territory, encoding and modifier off: "de_DE.UTF-8" becomes "de". With none of these
  // separators find_first_of gives npos and the whole text is compared, so "C" matches no row and
  // falls back to English.
  const std::string code = Lower(locale.substr(0, locale.find_first_of("_.@")));
  for (const LanguageRow& row : kLanguages) {
    if (code == row.code) return row.language;
  }
  return Language::kEnglish;
}

Language HostLanguage() {
  // The first variable that is set and not empty decides, even if its language is not in the
  // table: LC_ALL=C with LANG=fr_FR gives English, not French.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::optional<std::string> value = platform::env::get(variable);
    if (value && !value->empty()) return LanguageOfLocale(*value);
  }
  return Language::kEnglish;
}

}  // namespace vdk::cvar
