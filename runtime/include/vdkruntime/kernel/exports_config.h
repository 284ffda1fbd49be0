// Exports of the console settings: the game region and the console language. They answer the
// settings (the library flags console_region, default 0x02FF Europe, and console_language,
// default 1 English) unless the host set a value; the language query answers the language, or
// one derived from the region when it is 0 or no known language (above 12).
#pragma once

#include <cstdint>

#include <vdk/ppc/context.h>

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
inline constexpr uint32_t kLanguageKorean = 7;
inline constexpr uint32_t kLastLanguage = 12;

// The settings' defaults (a region other than 0x00FF: no region movie at start-up).
inline constexpr uint32_t kDefaultGameRegion = kRegionEurope;
inline constexpr uint32_t kDefaultLanguage = kLanguageEnglish;
// Values the exports answer instead of the settings, until UseConsoleSettings.
void SetGameRegion(uint32_t region);
void SetUserLanguageSetting(uint32_t language);
void UseConsoleSettings();
// The language set, else the console_language setting.
uint32_t UserLanguageSetting();

uint32_t XGetGameRegion();
// The language setting when it is 1 to 12; otherwise Japanese for the Japan region, Korean for the
// other Asian regions and English for every other region.
uint32_t XGetLanguage();

}  // namespace vdk::kernel

void __imp__XGetGameRegion(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XGetLanguage(vdk::PPCContext& ctx, uint8_t* base);
