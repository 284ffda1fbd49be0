// The console settings exports, called as guest code calls them: the game region, and the
// language from the user setting or, when that is unset or no language, from the region.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/kernel/exports_config.h>

#include "support/guest_test.h"

namespace {

class ConfigExportsTest : public GuestTest {
 protected:
  void TearDown() override {
    vdk::kernel::SetGameRegion(vdk::kernel::kRegionNorthAmerica);
    vdk::kernel::SetUserLanguageSetting(0);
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

TEST_F(ConfigExportsTest, RegionDefaultsToNorthAmericaAndFollowsTheSetting) {
  EXPECT_EQ(CallExport("XGetGameRegion"), 0xFFu);
  vdk::kernel::SetGameRegion(0x101);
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
