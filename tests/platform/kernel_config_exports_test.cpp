// The console settings exports, called as guest code calls them: the game region, and the
// language from the language setting or, when that is 0 or no language, from the region; both
// answer the settings (Europe and English by default) until a host sets a value.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/kernel/exports_config.h>

#include "support/guest_test.h"

namespace {

class ConfigExportsTest : public GuestTest {
 protected:
  void TearDown() override {
    vdk::cvar::Library().console_region.Set(0x2FF);
    vdk::cvar::Library().console_language.Set(1);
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

TEST_F(ConfigExportsTest, DefaultsAreEuropeAndEnglish) {
  vdk::kernel::UseConsoleSettings();
  EXPECT_EQ(CallExport("XGetGameRegion"), 0x2FFu);
  EXPECT_NE(CallExport("XGetGameRegion"), 0xFFu);
  EXPECT_EQ(CallExport("XGetLanguage"), 1u);
}

TEST_F(ConfigExportsTest, SettingsAnswerUntilAHostSetsAValue) {
  vdk::kernel::UseConsoleSettings();
  vdk::cvar::Library().console_region.Set(0x101);
  vdk::cvar::Library().console_language.Set(4);
  EXPECT_EQ(CallExport("XGetGameRegion"), 0x101u);
  EXPECT_EQ(CallExport("XGetLanguage"), 4u);
  // Language 0 from the settings: derived from the region (Japan).
  vdk::cvar::Library().console_language.Set(0);
  EXPECT_EQ(CallExport("XGetLanguage"), 2u);
  vdk::kernel::SetGameRegion(0xFF);
  vdk::kernel::SetUserLanguageSetting(6);
  EXPECT_EQ(CallExport("XGetGameRegion"), 0xFFu);
  EXPECT_EQ(CallExport("XGetLanguage"), 6u);
  vdk::kernel::UseConsoleSettings();
  EXPECT_EQ(CallExport("XGetGameRegion"), 0x101u);
}

TEST_F(ConfigExportsTest, LanguageFromTheSettingOrTheRegion) {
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
  }
}

}  // namespace
