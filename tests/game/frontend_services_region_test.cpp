// Region and language: the locale name over every console language and locale with the region's
// fallbacks, and the game language number of every console language.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <vdkruntime/kernel/exports_config.h>

#include "game/frontend_services_signin_fixture.h"

namespace tavo::test {
namespace {

namespace svc = tavo::frontend::services;

constexpr uint32_t kBuffer = 0x82B70200;
constexpr uint32_t kNorthAmerica = 0x00FF;
// Japan and the rest of Asia share the high byte 0x01 and differ in the low byte, so the high byte
// alone can't choose between their fallbacks.
constexpr uint32_t kJapan = 0x0101;
constexpr uint32_t kAsiaRest = 0x01FC;
constexpr uint32_t kEurope = 0x02FF;

class RegionTest : public SignInTest {
 protected:
  void SetUp() override {
    SignInTest::SetUp();
    svc::SignInConsole console;
    // The callback reads country_ when it is called, so Locale can change the answer without
    // installing a new console.
    console.get_config_setting = [this](uint32_t category, uint32_t setting, uint32_t buffer,
                                        uint32_t size) {
      EXPECT_EQ(category, 3u);
      EXPECT_EQ(setting, 14u);
      EXPECT_GE(size, 1u);
      // A refused read leaves the buffer untouched, so the code under test has to go by the status
      // and not by the byte.
      if (!country_) return 0xC00000EFu;
      PlantU8(buffer, static_cast<uint8_t>(*country_));
      return 0u;
    };
    svc::SetSignInConsole(console);
    vdk::kernel::SetGameRegion(kEurope);
  }
  void TearDown() override {
    vdk::kernel::UseConsoleSettings();
    SignInTest::TearDown();
  }
  // The locale name for the console language (0: unreadable) and country (nullopt: unreadable).
  std::string Locale(uint32_t language, std::optional<uint32_t> country) {
    vdk::kernel::SetUserLanguageSetting(language);
    country_ = country;
    // The pattern shows both a missing terminator and a write too far. A name of five characters
    // has its terminator at byte 5, and bytes 6 to 15 must still be 0xCC.
    for (uint32_t i = 0; i < 16; ++i) PlantU8(kBuffer + i, 0xCC);
    svc::BuildLocaleName(kBuffer);
    const std::string name = ReadString(kBuffer, 16);
    EXPECT_LT(name.size(), 10u) << name;
    for (uint32_t i = static_cast<uint32_t>(name.size()) + 1; i < 16; ++i) {
      EXPECT_EQ(ReadU8(kBuffer + i), 0xCC) << "written past the name at " << i;
    }
    return name;
  }
  std::optional<uint32_t> country_;
};

// A name without a dash comes back whole from both helpers: the failed find gives npos, and npos +
// 1 wraps to 0. The language test therefore checks for the dash first.
std::string Before(const std::string& name) { return name.substr(0, name.find('-')); }
std::string After(const std::string& name) { return name.substr(name.find('-') + 1); }

TEST_F(RegionTest, EveryLanguageHasItsCodeWithTheTwoSharings) {
  std::map<uint32_t, std::string> codes;
  for (uint32_t language = 1; language <= 12; ++language) {
    const std::string name = Locale(language, 35);
    ASSERT_NE(name.find('-'), std::string::npos) << name;
    codes[language] = Before(name);
    EXPECT_FALSE(codes[language].empty()) << language;
  }
  EXPECT_EQ(codes[8], codes[10]);  // both Chinese languages
  std::set<std::string> distinct;
  for (const auto& [language, code] : codes) {
    // Language 10 shares its code with 8 and is left out, so the other eleven of the twelve must
    // all differ.
    if (language != 10) distinct.insert(code);
  }
  EXPECT_EQ(distinct.size(), 11u);
  // An unreadable or unknown setting falls back by the region: English outside Asia, Japanese
  // for Japan, Korean for the other Asian regions.
  vdk::kernel::SetGameRegion(kNorthAmerica);
  // The setting 0 stands for an unreadable language, while 13 and 99 are read but lie past the
  // twelve known ones. Both kinds take the same fallback.
  EXPECT_EQ(Before(Locale(0, 36)), codes[1]);
  EXPECT_EQ(Before(Locale(13, 36)), codes[1]);
  vdk::kernel::SetGameRegion(kJapan);
  EXPECT_EQ(Before(Locale(0, 36)), codes[2]);
  vdk::kernel::SetGameRegion(kAsiaRest);
  EXPECT_EQ(Before(Locale(99, 36)), codes[7]);
}

TEST_F(RegionTest, EveryLocaleHasItsCodeWithTheSharingsAndTheFallback) {
  std::map<uint32_t, std::string> countries;
  // The region is Europe throughout this loop. Locale 37 still gets the code of 36 there, while 38
  // in the cases below gets that of 35, so 37 is not treated as an unknown country.
  for (uint32_t locale = 1; locale <= 37; ++locale) countries[locale] = After(Locale(1, locale));
  const std::map<uint32_t, uint32_t> same_as_language = {
      {12, 4}, {13, 3}, {19, 6}, {26, 11}, {27, 9}};  // France, Germany, Italy, Poland, Portugal
  for (const auto& [locale, language] : same_as_language) {
    EXPECT_EQ(countries[locale], Before(Locale(language, 35))) << locale;
  }
  EXPECT_EQ(countries[31], countries[32]);  // Spain and Sweden
  EXPECT_EQ(countries[36], countries[37]);  // the fallback
  std::set<std::string> distinct;
  for (uint32_t locale = 1; locale <= 36; ++locale) {
    // Locale 32 repeats the code of 31 and 37 repeats that of 36. Of the 36 locales looped over,
    // 35 distinct codes remain.
    if (locale != 32) distinct.insert(countries[locale]);
  }
  EXPECT_EQ(distinct.size(), 35u);
  EXPECT_EQ(After(Locale(1, 0)), countries[35]);   // unreadable in Europe: Great Britain
}

// A country of nullopt makes the read fail, while 0, 38 and 255 are read without error but name no
// known locale. Both must end at the code of expected_locale.
struct FallbackCase {
  uint32_t region;
  std::optional<uint32_t> country;
  uint32_t expected_locale;
};

class LocaleFallbackTest : public RegionTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(LocaleFallbackTest, AnUnreadableCountryFallsBackByTheRegion) {
  vdk::kernel::SetGameRegion(GetParam().region);
  // The expected code comes from the same routine with a country it knows, so the table of codes
  // isn't repeated in the test.
  const std::string expected = After(Locale(1, GetParam().expected_locale));
  vdk::kernel::SetGameRegion(GetParam().region);
  EXPECT_EQ(After(Locale(1, GetParam().country)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, LocaleFallbackTest,
    ::testing::Values(FallbackCase{kJapan, std::nullopt, 20}, FallbackCase{kAsiaRest, 0, 21},
                      FallbackCase{kEurope, 38, 35}, FallbackCase{kNorthAmerica, std::nullopt, 36},
                      FallbackCase{0x0300, 255, 36}));

TEST_F(RegionTest, GameLanguageOfEveryConsoleLanguage) {
  vdk::kernel::SetGameRegion(kEurope);
  // The game's numbers are its own: console language 3 becomes 5 and 4 becomes 3. The last three
  // entries are the unreadable setting and two unknown ones, which give 1 in Europe.
  const std::map<uint32_t, uint8_t> expected = {{1, 1},  {2, 2},  {3, 5},  {4, 3},   {5, 4},
                                                {6, 6},  {7, 10}, {8, 11}, {9, 8},   {10, 12},
                                                {11, 17}, {12, 9}, {0, 1}, {13, 1}, {200, 1}};
  for (const auto& [language, number] : expected) {
    vdk::kernel::SetUserLanguageSetting(language);
    EXPECT_EQ(svc::GetGameLanguageFromSystem(), number) << language;
  }
  vdk::kernel::SetGameRegion(kJapan);
  vdk::kernel::SetUserLanguageSetting(0);
  // The same unreadable setting gives 2 once the region is Japan, the number that console language
  // 2 has above.
  EXPECT_EQ(svc::GetGameLanguageFromSystem(), 2);
}

}  // namespace
}  // namespace tavo::test
