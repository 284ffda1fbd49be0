// The bank API: the one bank registry (built once, its teardown listed once) and unloading a bank
// by name, which always empties the global database and forgets the remembered events.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>

#include "game/sound_data_bank_database_fixture.h"
#include "sound/api/sound_api.h"
#include "sound/data/data_api.h"
#include "sound/framework/framework_api.h"

namespace tavo::sound::data::test {
namespace {

using vdk::GuestPtr;

// Placed and image words the tests read and plant.
constexpr uint32_t kBankRegistry = 0x82C87E00;
// Bit 0 records that the registry has been built: clear before the first GetSoundBankRegistry
// call, set after it.
constexpr uint32_t kBankRegistryGuard = 0x82C87E0C;
constexpr uint32_t kGlobalDatabase = 0x82C84600;
// The table of contents starts at +4 and keeps its count 8 bytes in: 0x82C84600 + 4 + 8 =
// 0x82C8460C.
constexpr uint32_t kTableCount = kGlobalDatabase + 4 + 8;
constexpr uint32_t kPreloadedCount = kGlobalDatabase + 96 + 8;
constexpr uint32_t kRememberedEvent = 0x82886C14;
constexpr uint32_t kPendingRememberedEvent = 0x82886C18;

class SoundDataBankApiTest : public SoundBankDatabaseTest {
 protected:
  // A table of three entries, two of them preloaded, in the global database.
  void LoadDatabase() {
    SoundDataFileWriter writer;
    writer.Add(TestEntry(0x10, 1, true, false));
    writer.Add(TestEntry(0x20, 2, false, false));
    writer.Add(TestEntry(0x30, 3, true, false));
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(LoadSoundDatabase(GlobalSoundDatabase(), WriteFile("api.dat", writer.Build())), 1u);
    ASSERT_EQ(ReadU32(kTableCount), 3u);
    ASSERT_EQ(ReadU32(kPreloadedCount), 2u);
  }
  // Nonzero words, so that a zero read after an unload can only come from the unload.
  void Remember() {
    PlantU32(kRememberedEvent, 0x82600010);
    PlantU32(kPendingRememberedEvent, 0x82600020);
  }
  void ExpectEmptied() {
    EXPECT_EQ(ReadU32(kTableCount), 0u);
    EXPECT_EQ(ReadU32(kPreloadedCount), 0u);
    EXPECT_EQ(ReadU32(kRememberedEvent), 0u);
    EXPECT_EQ(ReadU32(kPendingRememberedEvent), 0u);
  }
};

TEST_F(SoundDataBankApiTest, TheRegistryIsBuiltOnceWithOneExitRoutine) {
  // Routines may already be listed, so the test compares against this size instead of a fixed
  // number.
  const uint32_t listed = vdk::crt::ExitListSize();
  EXPECT_EQ(ReadU32(kBankRegistryGuard) & 1u, 0u);
  EXPECT_EQ(GetSoundBankRegistry().address(), kBankRegistry);
  EXPECT_EQ(ReadU32(kBankRegistryGuard) & 1u, 1u);
  // A second construction would show as a different head node here or as another exit routine
  // below.
  const uint32_t head = ReadU32(kBankRegistry);
  EXPECT_NE(head, 0u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(GetSoundBankRegistry().address(), kBankRegistry);
  EXPECT_EQ(ReadU32(kBankRegistry), head);
  EXPECT_EQ(vdk::crt::ExitListSize(), listed + 1);
}

TEST_F(SoundDataBankApiTest, UnloadingTwiceRemovesOnceAndEmptiesTheDatabaseBothTimes) {
  const auto bank = SoundBankRegistryGetOrCreate(GetSoundBankRegistry(), Text("level"));
  ASSERT_TRUE(bank);
  LoadDatabase();
  Remember();
  EXPECT_EQ(UnloadSoundBank(Text("level")), 1u);
  ExpectEmptied();
  EXPECT_EQ(locks_, 1);
  // The fixture's double only counts, so this is the number of engine updates one successful
  // unload drives.
  EXPECT_EQ(updates_, 10);
  EXPECT_EQ(ReadU32(kBankRegistry + 8), 0u) << "the bank left the registry";

  // The first unload left everything at zero; without refilling, the second check would pass even
  // if the unload did nothing.
  LoadDatabase();
  Remember();
  EXPECT_EQ(UnloadSoundBank(Text("level")), 0u);
  ExpectEmptied();
  // The counter runs through the whole test, so a lock taken by the second unload would make it 2.
  EXPECT_EQ(locks_, 1) << "no bank, no lock";
}

TEST_F(SoundDataBankApiTest, TheUnloadEntryAnswersThroughTheFunctionTable) {
  // The result can be ignored: the 1 from the first unload shows that the bank existed.
  SoundBankRegistryGetOrCreate(GetSoundBankRegistry(), Text("a"));
  EXPECT_EQ(api::kUnloadSoundBank(Text("a")), 1u);
  EXPECT_EQ(api::kUnloadSoundBank(Text("a")), 0u);
}

}  // namespace
}  // namespace tavo::sound::data::test
