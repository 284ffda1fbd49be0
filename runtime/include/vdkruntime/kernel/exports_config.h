// Exports of the console settings: the game region and the console language. They answer the
// settings (the library flags console_region, default 0x02FF Europe, and language, default the
// host locale's; docs/platform/language.md) unless the host set a value; the language query
// answers the language, or one derived from the region when a value the host set is 0 or no
// known language (above 12).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdk/ppc/context.h>
#include <vdkruntime/cvar/library_flags.h>

namespace vdk::kernel {

// Game region codes: the high byte names the area, the low byte the countries within it.
inline constexpr uint32_t kRegionNorthAmerica = 0x00FF;
inline constexpr uint32_t kRegionJapan = 0x0101;
inline constexpr uint32_t kRegionAsiaRest = 0x01FC;
inline constexpr uint32_t kRegionEurope = 0x02FF;
inline constexpr uint32_t kRegionAreaAsia = 0x01;

// Console languages 1 to 12 (1 English, 2 Japanese, ... 7 Korean, ... 12 Russian).
inline constexpr uint32_t kLanguageEnglish = 1;
inline constexpr uint32_t kLanguageJapanese = 2;
inline constexpr uint32_t kLanguageGerman = 3;
inline constexpr uint32_t kLanguageFrench = 4;
inline constexpr uint32_t kLanguageSpanish = 5;
inline constexpr uint32_t kLanguageItalian = 6;
inline constexpr uint32_t kLanguageKorean = 7;
inline constexpr uint32_t kLastLanguage = 12;

// The region setting's default (a region other than 0x00FF: no region movie at start-up); the
// language setting's is the host locale's (cvar::HostLanguage).
inline constexpr uint32_t kDefaultGameRegion = kRegionEurope;
// Values the exports answer instead of the settings, until UseConsoleSettings.
void SetGameRegion(uint32_t region);
void SetUserLanguageSetting(uint32_t language);
void UseConsoleSettings();
// The console language of a language setting (English 1, German 3, French 4, Spanish 5,
// Italian 6).
uint32_t ConsoleLanguageOf(cvar::Language language);
// The console language the settings give: the older numeric console_language while it is not 0
// and language was set by no source (3 to 6 as they are, every other value English), else
// language's.
uint32_t ConsoleLanguageOfSettings(cvar::Language language, bool language_set,
                                   uint32_t console_language);
// The user's language setting, which the language query and the user-language query of the
// console settings both answer from: the language a host set, else the settings'.
uint32_t UserLanguageSetting();

uint32_t XGetGameRegion();
// The language setting when it is 1 to 12; otherwise Japanese for the Japan region, Korean for the
// other Asian regions and English for every other region.
uint32_t XGetLanguage();

// The console settings' user category: the language (a 4-byte word, the user language setting)
// and the country (1 byte: console_country, or when that is 0 or above 37 the country the region
// and the language give).
inline constexpr uint16_t kConfigCategoryUser = 3;
inline constexpr uint16_t kConfigUserLanguage = 9;
inline constexpr uint16_t kConfigUserCountry = 14;
inline constexpr uint32_t kStatusConfigBufferTooSmall = 0xC0000023;
inline constexpr uint32_t kStatusConfigUnknownSetting = 0xC00000EF;
// The country the region and the language give (1..37: 35 Great Britain for the European
// region's English, 36 United States outside Europe and Asia, 20 Japan, 21 Korea ...).
uint32_t ConsoleCountrySetting();
// Writes the setting's bytes (big-endian) into the buffer and its size into required_size (when
// given in guest memory): success; kStatusConfigBufferTooSmall for a buffer shorter than the
// setting (or none, or outside guest memory),
// kStatusConfigUnknownSetting for any other category or setting.
uint32_t ExGetXConfigSetting(uint16_t category, uint16_t setting, uint32_t buffer,
                             uint16_t buffer_size, GuestPtr<be_u16> required_size);

}  // namespace vdk::kernel

void __imp__XGetGameRegion(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XGetLanguage(vdk::PPCContext& ctx, uint8_t* base);
void __imp__ExGetXConfigSetting(vdk::PPCContext& ctx, uint8_t* base);
