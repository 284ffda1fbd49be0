// The start-up records of the wave, the loaded wave and the second loaded-wave class, and the
// asset template's construction and class record.
//   Class records: wave 0x82887D88 (name 0x8200C0E8, 100 bytes, version 1, parent the resource
//   0x8288B0E8, abstract), loaded wave 0x82887DFC (name 0x8200BFB8, 104 bytes, version 1, parent
//   the wave, create 0x82160120); record fields +0 size, +20 and +28 name, +24 the record,
//   +32 version, +36 create, +40 auxiliary, +44 parent.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/classes/class_registry_api.h"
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

TEST_F(SoundPlaybackWaveClassesTest, TheWaveAndTheLoadedWaveAreRecordedAtStartUp) {
  std::vector<std::vector<uint32_t>> registered;
  RegisterDouble(tavo::sound::framework::kRegisterSoundClass,
                 [&](uint32_t record, uint32_t name, uint32_t size, uint32_t version,
                     uint32_t parent, uint32_t factory, uint32_t auxiliary) {
                   registered.push_back({record, name, size, version, parent, factory, auxiliary});
                   return record;
                 });
  RegisterSoundWaveClasses();
  EXPECT_EQ(registered, (std::vector<std::vector<uint32_t>>{
                            {0x82887D88, 0x8200C0E8, 100, 1, 0x8288B0E8, 0, 0},
                            {0x82887DFC, 0x8200BFB8, 104, 1, 0x82887D88, 0x82160120, 0}}));
}

// Through the real registry: both names find their records (the loaded wave's legacy name too),
// the records hold their fields, and the wave is a kind of the resource.
TEST_F(SoundPlaybackWaveClassesTest, TheRegisteredWaveClassesAreFoundByName) {
  constexpr uint32_t kRegistry = 0x82887D58;
  PlantString(0x8200C0E8, "Wave");
  PlantString(0x8200BFB8, "LoadedWave");
  PlantString(0x8200BFD4, "OldLoadedWave");
  PlantString(0x8200BF9C, "OldLoadedWaveAlt");
  RegisterSoundWaveClasses();
  namespace fw = tavo::sound::framework;
  EXPECT_EQ(fw::kSoundClassRegistryFind(kRegistry, 0x8200C0E8), 0x82887D88u);
  EXPECT_EQ(fw::kSoundClassRegistryFind(kRegistry, 0x8200BFB8), 0x82887DFCu);
  EXPECT_EQ(fw::kSoundClassRegistryFind(kRegistry, 0x8200BFD4), 0x82887DFCu);
  const struct {
    uint32_t record;
    std::vector<uint32_t> words;  // +0, +20, +24, +28, +32, +36, +40, +44
  } cases[] = {
      {0x82887D88, {100, 0x8200C0E8, 0x82887D88, 0x8200C0E8, 1, 0, 0, 0x8288B0E8}},
      {0x82887DFC, {104, 0x8200BFB8, 0x82887DFC, 0x8200BFB8, 1, 0x82160120, 0, 0x82887D88}},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> words;
    for (const uint32_t offset : {0u, 20u, 24u, 28u, 32u, 36u, 40u, 44u}) {
      words.push_back(ReadU32(c.record + offset));
    }
    EXPECT_EQ(words, c.words) << std::hex << c.record;
  }
  EXPECT_EQ(fw::SoundClassIsKindOf(0x82887DFC, 0x8288B0E8), 1u);
  EXPECT_EQ(fw::SoundClassIsKindOf(0x82887D88, 0x82887DFC), 0u);
  EXPECT_EQ(fw::kSoundClassIsKindOfName(0x82887DFC, 0x8200C0E8), 1u);
}

// A second start-up registration (the title started twice in one process) links nothing more:
// the registry's count (+8) stays and the names still find the same records.
TEST_F(SoundPlaybackWaveClassesTest, RegisteringTheWaveClassesTwiceAddsNothing) {
  constexpr uint32_t kRegistry = 0x82887D58;
  PlantString(0x8200C0E8, "Wave");
  PlantString(0x8200BFB8, "LoadedWave");
  RegisterSoundWaveClasses();
  const uint32_t count = ReadU32(kRegistry + 8);
  RegisterSoundWaveClasses();
  EXPECT_EQ(ReadU32(kRegistry + 8), count);
  namespace fw = tavo::sound::framework;
  EXPECT_EQ(fw::kSoundClassRegistryFind(kRegistry, 0x8200C0E8), 0x82887D88u);
  EXPECT_EQ(fw::kSoundClassRegistryFind(kRegistry, 0x8200BFB8), 0x82887DFCu);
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
