#include <atomic>
#include <optional>

#include <vdk/guest/adapter.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/cvar/registry.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/kernel/exports_config.h>

#include "export_families.h"

namespace vdk::kernel {

namespace {

// Values a host set; kFromSettings: answer the settings (the library flags).
constexpr uint32_t kFromSettings = 0xFFFFFFFFu;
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
  if (setting != 0 && setting <= kLastLanguage) return setting;
  const uint32_t region = XGetGameRegion();
  if (region == kRegionJapan) return kLanguageJapanese;
  if (((region >> 8) & 0xFF) == kRegionAreaAsia) return kLanguageKorean;
  return kLanguageEnglish;
}

uint32_t ConsoleCountrySetting() { return 0; }

uint32_t ExGetXConfigSetting(uint16_t, uint16_t, uint32_t, uint16_t, GuestPtr<be_u16>) {
  return kStatusConfigUnknownSetting;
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
