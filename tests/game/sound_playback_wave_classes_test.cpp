// The second loaded-wave class's start-up record and the asset template's construction and
// class record.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sound/framework/class_records_api.h"
#include "sound/playback/playback_api.h"
#include "support/guest_test.h"

namespace tavo::sound::playback::test {
namespace {

class SoundPlaybackWaveClassesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
};

TEST_F(SoundPlaybackWaveClassesTest, TheSecondLoadedWaveClassIsRecordedAtStartUp) {
  std::vector<std::vector<uint32_t>> registered;
  RegisterDouble(tavo::sound::framework::kRegisterSoundClass,
                 [&](uint32_t record, uint32_t name, uint32_t size, uint32_t version,
                     uint32_t parent, uint32_t factory, uint32_t auxiliary) {
                   registered.push_back({record, name, size, version, parent, factory, auxiliary});
                   return record;
                 });
  kSoundLoadedWaveAltClassInit();
  EXPECT_EQ(registered, (std::vector<std::vector<uint32_t>>{
                            {0x82887E2C, 0x8200BF80, 104, 1, 0x82887DFC, 0x821613A8, 0}}));
}

TEST_F(SoundPlaybackWaveClassesTest, TheAssetTemplateIsItsBaseWithItsOwnTable) {
  constexpr uint32_t kTemplate = 0x82C81200;
  Commit(kTemplate, 0x100);
  std::vector<uint32_t> bases;
  RegisterDouble<uint32_t(uint32_t)>(0x821759F8, [&](uint32_t object) {
    bases.push_back(object);
    PlantU32(object, 0x8200DF20);  // the base's table
    PlantU32(object + 60, 0x1C000000);
    return object;
  });
  EXPECT_EQ(kSoundAssetTemplateConstruct(kTemplate), kTemplate);
  EXPECT_EQ(bases, std::vector<uint32_t>{kTemplate});
  EXPECT_EQ(ReadU32(kTemplate), 0x8200C4F4u);
  EXPECT_EQ(ReadU8(kTemplate + 60), 0x1Cu);  // the base's fields stay
  EXPECT_EQ(kGetSoundAssetTemplateClassEntry(), 0x82887E5Cu);
  EXPECT_EQ(kGetSoundAssetTemplateClassEntry(), 0x82887E5Cu);
}

}  // namespace
}  // namespace tavo::sound::playback::test
