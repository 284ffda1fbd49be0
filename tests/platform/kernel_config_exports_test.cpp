// The console settings exports, called as guest code calls them: the game region, and the
// language from the language setting (english, french, german, italian, spanish; by default the
// host locale's), from the older numeric setting while the language was set by no source, or,
// for a value a host set that is 0 or no language, from the region.
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/cvar/registry.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/kernel/exports_config.h>
#include <vdkruntime/platform/env.h>

#include "support/guest_test.h"

namespace {

// The end of a page a test commits itself; nothing follows it.
constexpr uint32_t kPageEnd = 0x70001000;

using vdk::cvar::Language;

class ConfigExportsTest : public GuestTest {
 protected:
  // The library's flags register on first use: a case that sets one by name must not be the
  // first to use them.
  void SetUp() override {
    GuestTest::SetUp();
    static_cast<void>(vdk::cvar::Library());
  }
  void TearDown() override {
    vdk::cvar::Library().console_region.Set(0x2FF);
    vdk::cvar::Library().console_language.Set(0);
    vdk::cvar::Library().console_country.Set(0);
    vdk::kernel::UseConsoleSettings();
    GuestTest::TearDown();
  }
  uint32_t CallExport(const char* name) {
    vdk::GuestFunction fn = vdk::kernel::FindExport(name);
    EXPECT_NE(fn, nullptr) << name;
    if (fn == nullptr) return 0;
    ctx().r3.u64 = 0xDEAD;
    fn(ctx(), base());
    return static_cast<uint32_t>(ctx().r3.u64);
  }
};

TEST_F(ConfigExportsTest, TheRegionDefaultsToEurope) {
  vdk::kernel::UseConsoleSettings();
  EXPECT_EQ(CallExport("XGetGameRegion"), 0x2FFu);
  vdk::cvar::Library().console_region.Set(0x101);
  EXPECT_EQ(CallExport("XGetGameRegion"), 0x101u);
  vdk::kernel::SetGameRegion(0xFF);
  EXPECT_EQ(CallExport("XGetGameRegion"), 0xFFu);
  vdk::kernel::UseConsoleSettings();
  EXPECT_EQ(CallExport("XGetGameRegion"), 0x101u);
}

TEST_F(ConfigExportsTest, TheLanguageSettingAnswersTheLanguageQueries) {
  vdk::kernel::UseConsoleSettings();
  const struct {
    const char* text;
    uint32_t console;
  } cases[] = {{"english", 1}, {"german", 3}, {"french", 4}, {"spanish", 5},
               {"italian", 6}, {"GERMAN", 3}, {"Italian", 6}};
  for (const auto& c : cases) {
    ASSERT_TRUE(vdk::cvar::SetFlagByName("language", c.text).ok()) << c.text;
    EXPECT_EQ(CallExport("XGetLanguage"), c.console) << c.text;
    EXPECT_EQ(vdk::kernel::UserLanguageSetting(), c.console) << c.text;
    // The region has no say.
    vdk::cvar::Library().console_region.Set(0x101);
    EXPECT_EQ(CallExport("XGetLanguage"), c.console) << c.text;
    vdk::cvar::Library().console_region.Set(0x2FF);
  }
  // Other texts are refused and leave the setting as it was.
  for (const char* text : {"portuguese", "de", "", "english "}) {
    EXPECT_EQ(vdk::cvar::SetFlagByName("language", text).status,
              vdk::cvar::SetFlagStatus::kInvalidValue)
        << text;
  }
  EXPECT_EQ(vdk::cvar::GetFlagByName("language"), std::optional<std::string>("italian"));
  EXPECT_EQ(CallExport("XGetLanguage"), 6u);
  // The language was set, so the older numeric setting has no say.
  vdk::cvar::Library().console_language.Set(3);
  EXPECT_EQ(CallExport("XGetLanguage"), 6u);
}

TEST_F(ConfigExportsTest, TheOlderNumericSettingWhileTheLanguageIsUnset) {
  const struct {
    Language language;
    bool set;
    uint32_t older, console;
  } cases[] = {
      {Language::kEnglish, false, 0, 1}, {Language::kGerman, false, 0, 3},
      {Language::kEnglish, false, 4, 4}, {Language::kEnglish, false, 3, 3},
      {Language::kFrench, false, 5, 5},  {Language::kEnglish, false, 6, 6},
      {Language::kGerman, false, 1, 1},  {Language::kGerman, false, 2, 1},
      {Language::kGerman, false, 12, 1}, {Language::kGerman, false, 0xFFFFFFFF, 1},
      {Language::kSpanish, true, 4, 5}, {Language::kItalian, true, 0, 6},
      {Language::kFrench, true, 1, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vdk::kernel::ConsoleLanguageOfSettings(c.language, c.set, c.older), c.console)
        << static_cast<int>(c.language) << " " << c.set << " " << c.older;
  }
}

TEST_F(ConfigExportsTest, AValueTheHostSetAnswersUntilTheSettingsAreUsedAgain) {
  ASSERT_TRUE(vdk::cvar::SetFlagByName("language", "french").ok());
  const struct {
    uint32_t setting, region, language;
  } cases[] = {
      {1, 0x101, 1},  {2, 0xFF, 2},   {12, 0x2FF, 12}, {0, 0xFF, 1},   {0, 0x101, 2},
      {0, 0x1FC, 7},  {0, 0x1FF, 7},  {0, 0x2FF, 1},   {13, 0x101, 2}, {0x80000001, 0x1FC, 7},
  };
  for (const auto& c : cases) {
    vdk::kernel::SetUserLanguageSetting(c.setting);
    vdk::kernel::SetGameRegion(c.region);
    EXPECT_EQ(CallExport("XGetLanguage"), c.language) << c.setting << " " << c.region;
    EXPECT_EQ(vdk::kernel::UserLanguageSetting(), c.setting);
  }
  vdk::kernel::UseConsoleSettings();
  EXPECT_EQ(CallExport("XGetLanguage"), 4u);
}

TEST_F(ConfigExportsTest, TheDefaultFollowsTheHostLocale) {
  const struct {
    const char* locale;
    Language language;
  } cases[] = {
      {"de_DE.UTF-8", Language::kGerman}, {"fr_CA", Language::kFrench},
      {"it_IT@euro", Language::kItalian}, {"es", Language::kSpanish},
      {"ES_es.utf8", Language::kSpanish}, {"en_GB.UTF-8", Language::kEnglish},
      {"pt_BR.UTF-8", Language::kEnglish}, {"C", Language::kEnglish},
      {"POSIX", Language::kEnglish},      {"C.UTF-8", Language::kEnglish},
      {"", Language::kEnglish},           {"deu", Language::kEnglish},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vdk::cvar::LanguageOfLocale(c.locale), c.language) << c.locale;
  }
  // LC_ALL before LC_MESSAGES before LANG; an empty variable counts as not set.
  namespace env = vdk::platform::env;
  const struct {
    const char *all, *messages, *lang;
    Language language;
  } hosts[] = {
      {nullptr, nullptr, nullptr, Language::kEnglish},
      {nullptr, nullptr, "it_IT.UTF-8", Language::kItalian},
      {nullptr, "fr_FR", "it_IT.UTF-8", Language::kFrench},
      {"de_AT", "fr_FR", "it_IT.UTF-8", Language::kGerman},
      {"", "", "es_ES", Language::kSpanish},
      {"C", "fr_FR", "it_IT", Language::kEnglish},
  };
  const std::optional<std::string> saved[] = {env::get("LC_ALL"), env::get("LC_MESSAGES"),
                                              env::get("LANG")};
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const auto& h : hosts) {
    const char* values[] = {h.all, h.messages, h.lang};
    for (int k = 0; k < 3; ++k) {
      if (values[k] == nullptr) env::unset(names[k]);
      else env::set(names[k], values[k]);
    }
    EXPECT_EQ(vdk::cvar::HostLanguage(), h.language)
        << (h.all ? h.all : "-") << " " << (h.messages ? h.messages : "-") << " "
        << (h.lang ? h.lang : "-");
  }
  for (int k = 0; k < 3; ++k) {
    if (saved[k]) env::set(names[k], *saved[k]);
    else env::unset(names[k]);
  }
  // The flag's registered default is the host's language of the process start.
  const std::optional<vdk::cvar::FlagInfo> info = vdk::cvar::FindFlag("language");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->type, vdk::cvar::FlagType::kString);
  EXPECT_TRUE(info->default_value == "english" || info->default_value == "french" ||
              info->default_value == "german" || info->default_value == "italian" ||
              info->default_value == "spanish")
      << info->default_value;
}

// The user settings: the language as a 4-byte word (the language query's own setting, so a host's
// 0 stays 0 for the caller to fall back on), the country as one byte.
TEST_F(ConfigExportsTest, TheUserSettingsAnswerLanguageAndCountry) {
  constexpr uint32_t kBuffer = 0x82C00000;
  constexpr uint32_t kSize = 0x82C00010;
  using vdk::kernel::ExGetXConfigSetting;
  const vdk::GuestPtr<vdk::be_u16> size(kSize);

  vdk::kernel::SetUserLanguageSetting(4);
  PlantU32(kBuffer, 0xEEEEEEEE);
  EXPECT_EQ(ExGetXConfigSetting(3, 9, kBuffer, 4, size), 0u);
  EXPECT_EQ(ReadU32(kBuffer), 4u);
  EXPECT_EQ(ReadU16(kSize), 4u);
  vdk::kernel::SetUserLanguageSetting(0);
  EXPECT_EQ(ExGetXConfigSetting(3, 9, kBuffer, 4, size), 0u);
  EXPECT_EQ(ReadU32(kBuffer), 0u);
  vdk::kernel::SetUserLanguageSetting(12);
  EXPECT_EQ(ExGetXConfigSetting(3, 9, kBuffer, 8, {}), 0u);
  EXPECT_EQ(ReadU32(kBuffer), 12u);

  // Too small: only the size is written.
  PlantU32(kBuffer, 0xEEEEEEEE);
  EXPECT_EQ(ExGetXConfigSetting(3, 9, kBuffer, 3, size), 0xC0000023u);
  EXPECT_EQ(ReadU32(kBuffer), 0xEEEEEEEEu);
  EXPECT_EQ(ReadU16(kSize), 4u);
  EXPECT_EQ(ExGetXConfigSetting(3, 9, 0, 4, size), 0xC0000023u);
  // A buffer outside guest memory is none; a size word there is not written.
  Commit(kPageEnd - 0x1000, 0x1000);
  EXPECT_EQ(ExGetXConfigSetting(3, 9, kPageEnd - 2, 4, size), 0xC0000023u);
  EXPECT_EQ(ExGetXConfigSetting(3, 9, kBuffer, 4, vdk::GuestPtr<vdk::be_u16>(0x40000000)), 0u);
  // Other settings are unknown.
  EXPECT_EQ(ExGetXConfigSetting(3, 10, kBuffer, 4, size), 0xC00000EFu);
  EXPECT_EQ(ExGetXConfigSetting(2, 9, kBuffer, 4, size), 0xC00000EFu);

  struct Case {
    uint32_t setting;
    uint32_t region;
    uint32_t language;
    uint8_t country;
  };
  const Case cases[] = {
      {0, 0x2FF, 1, 35},  {0, 0x2FF, 4, 12}, {0, 0x2FF, 3, 13}, {0, 0x2FF, 6, 19},
      {0, 0x2FF, 5, 31},  {0, 0x0FF, 4, 36}, {0, 0x101, 1, 20}, {0, 0x1FC, 1, 21},
      {0, 0x201, 1, 35},  {32, 0x2FF, 1, 32}, {37, 0x0FF, 1, 37}, {38, 0x0FF, 1, 36},
  };
  for (const Case& c : cases) {
    vdk::cvar::Library().console_country.Set(c.setting);
    vdk::kernel::SetGameRegion(c.region);
    vdk::kernel::SetUserLanguageSetting(c.language);
    PlantU32(kBuffer, 0xEEEEEEEE);
    EXPECT_EQ(ExGetXConfigSetting(3, 14, kBuffer, 1, size), 0u);
    EXPECT_EQ(ReadU8(kBuffer), c.country) << c.setting << " " << c.region << " " << c.language;
    EXPECT_EQ(ReadU8(kBuffer + 1), 0xEEu);
    EXPECT_EQ(ReadU16(kSize), 1u);
  }
  EXPECT_NE(vdk::kernel::FindExport("ExGetXConfigSetting"), nullptr);
}

}  // namespace
