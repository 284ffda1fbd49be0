/*
 * Answers the guest's questions about the console's region, language and country. A value stored
 * by the host wins for region and language; otherwise the library flags are read at each call.
 * Where the language or country setting is out of range, the answer is derived from the region,
 * and in Europe the country from the language. ExGetXConfigSetting hands language and country to
 * the guest as bytes in its own buffer.
 */
#include <atomic>
#include <optional>

#include <vdk/guest/adapter.h>
#include <vdk/guest/held.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/cvar/registry.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/kernel/exports_config.h>

#include "export_families.h"

namespace vdk::kernel {

namespace {

// Values a host set; kFromSettings: answer the settings (the library flags).
constexpr uint32_t kFromSettings = 0xFFFFFFFFu;
// Relaxed order is enough, since each value stands alone and guards no other data. Storing
// kFromSettings itself has the same effect as UseConsoleSettings.
std::atomic<uint32_t> game_region{kFromSettings};
std::atomic<uint32_t> user_language{kFromSettings};

}  // namespace

void SetGameRegion(uint32_t region) {
  game_region.store(region, std::memory_order_relaxed);
}

void SetUserLanguageSetting(uint32_t language) {
  user_language.store(language, std::memory_order_relaxed);
}

void UseConsoleSettings() {
  game_region.store(kFromSettings, std::memory_order_relaxed);
  user_language.store(kFromSettings, std::memory_order_relaxed);
}

uint32_t ConsoleLanguageOf(cvar::Language language) {
  switch (language) {
    case cvar::Language::kFrench: return kLanguageFrench;
    case cvar::Language::kGerman: return kLanguageGerman;
    case cvar::Language::kItalian: return kLanguageItalian;
    case cvar::Language::kSpanish: return kLanguageSpanish;
    case cvar::Language::kEnglish: break;
  }
  return kLanguageEnglish;
}

uint32_t ConsoleLanguageOfSettings(cvar::Language language, bool language_set,
                                   uint32_t console_language) {
  // The named language wins if it was set explicitly or no console language is given. French set
  // explicitly beside a German console_language gives French; left at its default, it gives
  // German.
  if (language_set || console_language == 0) return ConsoleLanguageOf(language);
  switch (console_language) {
    case kLanguageFrench:
    case kLanguageGerman:
    case kLanguageItalian:
    case kLanguageSpanish: return console_language;
    default: return kLanguageEnglish;
  }
}

uint32_t UserLanguageSetting() {
  const uint32_t set = user_language.load(std::memory_order_relaxed);
  if (set != kFromSettings) return set;
  cvar::LibraryFlags& flags = cvar::Library();
  const std::optional<cvar::FlagInfo> language = cvar::FindFlag(flags.language.name());
  // The source is tested rather than the value, so a language explicitly set to its default still
  // counts as set.
  const bool language_set = language && language->source != cvar::FlagSource::kDefault;
  return ConsoleLanguageOfSettings(flags.language.Get(), language_set,
                                   flags.console_language.Get());
}

uint32_t XGetGameRegion() {
  const uint32_t set = game_region.load(std::memory_order_relaxed);
  return set != kFromSettings ? set : cvar::Library().console_region.Get();
}

uint32_t XGetLanguage() {
  const uint32_t setting = UserLanguageSetting();
  // A host can store 0 or a number past the last language; the region then decides.
  if (setting != 0 && setting <= kLastLanguage) return setting;
  const uint32_t region = XGetGameRegion();
  if (region == kRegionJapan) return kLanguageJapanese;
  // Bits 8 to 15 hold the region's area, so 0x0102 has area 1. Japan is matched by its whole value
  // beforehand.
  if (((region >> 8) & 0xFF) == kRegionAreaAsia) return kLanguageKorean;
  return kLanguageEnglish;
}

uint32_t ConsoleCountrySetting() {
  constexpr uint32_t kLastCountry = 37;
  const uint32_t configured = cvar::Library().console_country.Get();
  if (configured != 0 && configured <= kLastCountry) return configured;
  const uint32_t region = XGetGameRegion();
  if (region == kRegionJapan) return 20;
  if (((region >> 8) & 0xFF) == kRegionAreaAsia) return 21;
  // Regions outside Japan, the Asian area and the European area all end here.
  if (((region >> 8) & 0xFF) != ((kRegionEurope >> 8) & 0xFF)) return 36;
  // In Europe the language names the country; English speakers get Great Britain.
  switch (XGetLanguage()) {
    case kLanguageFrench: return 12;
    case kLanguageGerman: return 13;
    case kLanguageItalian: return 19;
    case kLanguageSpanish: return 31;
    default: return 35;
  }
}

uint32_t ExGetXConfigSetting(uint16_t category, uint16_t setting, uint32_t buffer,
                             uint16_t buffer_size, GuestPtr<be_u16> required_size) {
  uint32_t value = 0;
  uint16_t size = 0;
  if (category == kConfigCategoryUser && setting == kConfigUserLanguage) {
    value = UserLanguageSetting();
    size = 4;
  } else if (category == kConfigCategoryUser && setting == kConfigUserCountry) {
    value = ConsoleCountrySetting();
    size = 1;
  } else {
    return kStatusConfigUnknownSetting;
  }
  // Written before the buffer is checked, so a caller whose buffer is too small still learns the
  // size it needs.
  if (required_size && guest::Holds<be_u16>(required_size.address())) *required_size = size;
  if (buffer_size < size || !guest::HoldsBytes(buffer, size)) return kStatusConfigBufferTooSmall;
  // Most significant byte first, as the guest is big-endian: language 2 becomes 00 00 00 02. The
  // country takes one byte, with a shift of 0.
  for (uint16_t i = 0; i < size; ++i) {
    *guest::HostOf(buffer + i) = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
  }
  return 0;
}

}  // namespace vdk::kernel

VDK_DEFINE_EXPORT(XGetGameRegion, vdk::kernel::XGetGameRegion)
VDK_DEFINE_EXPORT(XGetLanguage, vdk::kernel::XGetLanguage)
VDK_DEFINE_EXPORT(ExGetXConfigSetting, vdk::kernel::ExGetXConfigSetting)

namespace vdk::kernel {

std::vector<Export> ConfigExports() {
  return {
      VDK_EXPORT_ENTRY(XGetGameRegion),
      VDK_EXPORT_ENTRY(XGetLanguage),
      VDK_EXPORT_ENTRY(ExGetXConfigSetting),
  };
}

}  // namespace vdk::kernel
