// Region and language: the locale name sent to the online service and the game's language
// number from the console language.
#include <array>
#include <cstdint>
#include <string_view>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/exports_config.h>

#include "frontend/services/services_api.h"

namespace tavo::frontend::services {

namespace {

constexpr uint32_t kLocaleNameCapacity = 10;
constexpr uint32_t kLastConsoleLanguage = 12;
constexpr uint32_t kLastLocale = 37;
constexpr uint32_t kJapanLocale = 20;
constexpr uint32_t kKoreaLocale = 21;
constexpr uint32_t kGreatBritainLocale = 35;
constexpr uint32_t kUnitedStatesLocale = 36;

constexpr std::string_view kSeparator = "-";

// Language codes by console language 0..12; English stands for 1 and every value outside 2..12,
// both Chinese languages share one code.
constexpr std::string_view kEnglishCode = "en";
constexpr std::string_view kFrenchCode = "fr";
constexpr std::string_view kGermanCode = "de";
constexpr std::string_view kItalianCode = "it";
constexpr std::string_view kPolishCode = "pl";
constexpr std::string_view kPortugueseCode = "pt";
constexpr std::string_view kChineseCode = "zh";
constexpr std::array<std::string_view, kLastConsoleLanguage + 1> kLanguageCodes = {
    kEnglishCode, kEnglishCode, "ja", kGermanCode, kFrenchCode, "es", kItalianCode, "ko",
    kChineseCode, kPortugueseCode, kChineseCode, kPolishCode, "ru"};

// Country codes by locale 1..35; France, Germany, Italy, Poland and Portugal use the language
// codes, Spain and Sweden share one code; every other locale the fallback.
constexpr std::string_view kSpainSwedenCode = "ES";
constexpr std::string_view kFallbackCountryCode = "US";
constexpr std::array<std::string_view, 36> kCountryCodes = {
    kFallbackCountryCode,
    "AU", "AT", "BE", "BR", "CA", "CL", "CN", "CO", "CZ", "DK",             // 1..10
    "FI", kFrenchCode, kGermanCode, "GR", "HK", "HU", "IN", "IE", kItalianCode, "JP",  // 11..20
    "KR", "MX", "NL", "NZ", "NO", kPolishCode, kPortugueseCode, "SG", "SK", "ZA",     // 21..30
    kSpainSwedenCode, kSpainSwedenCode, "CH", "TW", "GB"};                  // 31..35

// The game language number by console language 0..12 (1 English for 0 and 1).
constexpr std::array<uint8_t, kLastConsoleLanguage + 1> kGameLanguages = {
    1, 1, 2, 5, 3, 4, 6, 10, 11, 8, 12, 17, 9};

bool IsAsianRegion(uint32_t region) {
  return (region >> 8 & 0xFF) == vdk::kernel::kRegionAreaAsia;
}

uint32_t ConsoleLocale() {
  vdk::guest::StackLocal<uint8_t> country;
  const uint32_t status = ConsoleGetConfigSetting(
      vdk::kernel::kConfigCategoryUser, vdk::kernel::kConfigUserCountry, country.address(), 1);
  const uint32_t locale = *country;
  if (status == 0 && locale >= 1 && locale <= kLastLocale) return locale;
  const uint32_t region = vdk::kernel::XGetGameRegion();
  if (region == vdk::kernel::kRegionJapan) return kJapanLocale;
  if (IsAsianRegion(region)) return kKoreaLocale;
  if ((region >> 8 & 0xFF) == (vdk::kernel::kRegionEurope >> 8)) return kGreatBritainLocale;
  return kUnitedStatesLocale;
}

// Appends text to the zero-terminated guest text at buffer, keeping the whole within the
// capacity (terminator included).
void AppendBounded(uint32_t buffer, std::string_view text, uint32_t capacity) {
  uint32_t length = 0;
  while (length < capacity && vdk::guest::At<uint8_t>(buffer + length) != 0) ++length;
  if (length >= capacity) return;
  for (char c : text) {
    if (length + 1 >= capacity) break;
    vdk::guest::At<uint8_t>(buffer + length) = static_cast<uint8_t>(c);
    ++length;
  }
  vdk::guest::At<uint8_t>(buffer + length) = 0;
}

}  // namespace

void BuildLocaleName(uint32_t buffer) {
  vdk::guest::Enter<"BuildLocaleName">();
  const uint32_t language = vdk::kernel::XGetLanguage();
  const std::string_view language_code =
      language <= kLastConsoleLanguage ? kLanguageCodes[language] : kEnglishCode;
  const uint32_t locale = ConsoleLocale();
  const std::string_view country_code =
      locale < kCountryCodes.size() ? kCountryCodes[locale] : kFallbackCountryCode;
  vdk::guest::At<uint8_t>(buffer) = 0;
  AppendBounded(buffer, language_code, kLocaleNameCapacity);
  AppendBounded(buffer, kSeparator, kLocaleNameCapacity);
  AppendBounded(buffer, country_code, kLocaleNameCapacity);
}

uint8_t GetGameLanguageFromSystem() {
  vdk::guest::Enter<"GetGameLanguageFromSystem">();
  const uint32_t language = vdk::kernel::XGetLanguage();
  return language <= kLastConsoleLanguage ? kGameLanguages[language] : 1;
}

}  // namespace tavo::frontend::services
