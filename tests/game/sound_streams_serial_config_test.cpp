// The serial configuration: its construction on first use, the settings' accessors and the record
// map (first record of a key kept, keys ordered unsigned, the destructor removing whatever its
// key holds), and a configuration whose map head could not be allocated.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>

#include "sound/framework/tree/sound_tree_api.h"
#include "sound_streams_codec_fixture.h"

namespace tavo::sound::streams::test {
namespace {

constexpr uint32_t kNil = 0x8283757C;
constexpr uint32_t kConfigTable = 0x8200C618;
constexpr uint32_t kRecordA = 0x82C01900;
constexpr uint32_t kRecordB = 0x82C01910;
constexpr uint32_t kName = 0x82C01940;

class SerialConfigTest : public StreamCodecTest {
 protected:
  void SetUp() override {
    StreamCodecTest::SetUp();
    PlantU32(kConfigGuard, 0);
    // The configuration's table as the image holds it: find, remove, register.
    PlantU32(kConfigTable, 0x82164738);
    PlantU32(kConfigTable + 4, 0x82164928);
    PlantU32(kConfigTable + 8, 0x82164790);
    PlantString(kName, "bank");
  }
  void TearDown() override {
    if ((ReadU32(kConfigGuard) & 1) != 0 && ReadU32(kConfig + 4) != 0)
      kSerialConfigDestruct(kConfig);
    StreamCodecTest::TearDown();
  }
};

TEST_F(SerialConfigTest, TheFirstCallBuildsTheConfigurationOnce) {
  const uint32_t exit_routines = vdk::crt::ExitListSize();
  // Whatever the object's memory held before, the construction clears its fields.
  PlantBytes(kConfig, Bytes(32, 0xFF));
  EXPECT_EQ(kGetSerialConfig(), kConfig);
  EXPECT_EQ(ReadU32(kConfigGuard) & 1, 1u);
  EXPECT_EQ(vdk::crt::ExitListSize(), exit_routines + 1);
  EXPECT_EQ(ReadU32(kConfig), kConfigTable);
  const uint32_t head = ReadU32(kConfig + 4);
  ASSERT_NE(head, 0u);
  EXPECT_EQ(ReadU32(head), head);      // left: itself
  EXPECT_EQ(ReadU32(head + 4), kNil);  // parent: the nil node
  EXPECT_EQ(ReadU32(head + 8), head);  // right: itself
  EXPECT_EQ(ReadU32(head + 12), 0u);   // colour word
  EXPECT_EQ(ReadU8(kConfig + 8), 0);
  EXPECT_EQ(ReadU32(kConfig + 12), 0u);  // count
  EXPECT_EQ(ReadU8(kConfig + 20), 0);
  EXPECT_EQ(ReadU32(kModeWord), 0u);
  EXPECT_EQ(ReadU8(kSwapFlag), 0);
  const int allocations = allocations_;
  EXPECT_EQ(kGetSerialConfig(), kConfig);
  EXPECT_EQ(allocations_, allocations);
  if (exit_routines == 0) {
    // The exit routine destroys it (the list held nothing of other tests).
    vdk::crt::RunExitList();
    EXPECT_EQ(ReadU32(kConfig + 4), 0u);
    EXPECT_EQ(live_blocks_, 0);
  }
}

TEST_F(SerialConfigTest, TheAccessorsReadAndWriteTheirFields) {
  const uint32_t config = kGetSerialConfig();
  kSerialConfigSetFlag(config, 7);
  EXPECT_EQ(ReadU8(kConfig + 20), 7);
  PlantU32(kCell, 1);
  kSerialConfigSetModeWord(config, kCell);
  EXPECT_EQ(kGetSerialModeWord(config), 1);
  kSerialConfigSetSwapFlag(config, 1);
  EXPECT_EQ(kGetSerialSwapFlag(config), 1);
  EXPECT_EQ(SerialModeWord(), 1);
  EXPECT_TRUE(SerialSwapFlag());
  kSoundWordTripleSet(kCell, 1, 2, 3);
  EXPECT_EQ(ReadBytes(kCell, 12), (Bytes{0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 1}));
}

TEST_F(SerialConfigTest, RecordsAreFoundByKeyAndTheFirstOfAKeyStays) {
  const uint32_t config = kGetSerialConfig();
  EXPECT_EQ(kSerialConfigRecordConstruct(kRecordA, 1, kName, 0x80000000, 0xAAAA), kRecordA);
  EXPECT_EQ(ReadString(ReadU32(kRecordA)), "bank");
  EXPECT_EQ(ReadU8(kRecordA + 4), 1);
  EXPECT_EQ(ReadU32(kRecordA + 8), 0x80000000u);
  EXPECT_EQ(ReadU32(kRecordA + 12), 0xAAAAu);
  kSerialConfigRecordConstruct(kRecordB, 0, 0, 0x7FFFFFFF, 0xBBBB);
  EXPECT_EQ(ReadU32(kRecordB), kEmptyBuffer);
  EXPECT_EQ(kSerialConfigFind(config, 0x80000000), kRecordA);
  EXPECT_EQ(kSerialConfigFind(config, 0x7FFFFFFF), kRecordB);
  EXPECT_EQ(kSerialConfigFind(config, 5), 0u);
  EXPECT_EQ(ReadU32(kConfig + 12), 2u);
  // Unsigned order: 0x7FFFFFFF first.
  const uint32_t first = ReadU32(ReadU32(kConfig + 4));
  EXPECT_EQ(ReadU32(first + 16), 0x7FFFFFFFu);
  // A second record of key 0x80000000 is not registered; destroying it removes the key.
  constexpr uint32_t kRecordC = 0x82C01920;
  kSerialConfigRecordConstruct(kRecordC, 0, kName, 0x80000000, 0xCCCC);
  EXPECT_EQ(kSerialConfigFind(config, 0x80000000), kRecordA);
  kSerialConfigRecordDestruct(kRecordC);
  EXPECT_EQ(kSerialConfigFind(config, 0x80000000), 0u);
  EXPECT_EQ(kSerialConfigRemove(config, 0x80000000), 0u);
  kSerialConfigRecordDestructUnwind(kRecordA);  // only the name
  kSerialConfigRecordDestruct(kRecordB);
  EXPECT_EQ(ReadU32(kConfig + 12), 0u);
}

TEST_F(SerialConfigTest, WithoutAMapHeadNothingIsRegisteredAndTheSettingsStillWork) {
  refuse_allocations_ = true;
  const uint32_t config = kGetSerialConfig();
  refuse_allocations_ = false;
  EXPECT_EQ(ReadU32(kConfig + 4), 0u);
  PlantU32(kRecordA + 8, 3);
  kSerialConfigRegister(config, kRecordA);
  EXPECT_EQ(kSerialConfigFind(config, 3), 0u);
  EXPECT_EQ(kSerialConfigRemove(config, 3), 0u);
  EXPECT_EQ(SerialModeWord(), 0);
  kSerialConfigDestruct(config);
}

TEST_F(SerialConfigTest, ARecordWhoseNodeCannotBeAllocatedIsNotRegistered) {
  const uint32_t config = kGetSerialConfig();
  PlantU32(kRecordA, kEmptyBuffer);
  PlantU32(kRecordA + 8, 3);
  refuse_allocations_ = true;
  kSerialConfigRegister(config, kRecordA);
  refuse_allocations_ = false;
  EXPECT_EQ(kSerialConfigFind(config, 3), 0u);
  EXPECT_EQ(ReadU32(kConfig + 12), 0u);
  kSerialConfigRegister(config, kRecordA);
  EXPECT_EQ(kSerialConfigFind(config, 3), kRecordA);
  EXPECT_EQ(kSerialConfigRemove(config, 3), 1u);
}

}  // namespace
}  // namespace tavo::sound::streams::test
