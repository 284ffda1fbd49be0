// The sound object root: its three words, its destructor steps and the report of new instances
// to the installed creation listener.
#include <cstdint>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_delete_flag_cases.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "support/guest_test.h"

namespace {

namespace fw = tavo::sound::framework;

constexpr uint32_t kObject = 0x82C01400;
// The listener is reached in three reads: the global word holds the listener's address, the
// listener's first word its table, and the table's word at +8 the function to call.
constexpr uint32_t kListener = 0x82C01480;
constexpr uint32_t kListenerTable = 0x82C014C0;
constexpr uint32_t kListenerSlot2 = 0x82100020;
constexpr uint32_t kListenerWord = 0x8288B0A8;
constexpr uint32_t kRootTable = 0x8200BDB8;

// The free double records the block and releases nothing, so an object's words can still be read
// after its deletion.
class SoundFrameworkSoundObjectTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble(fw::kSoundFree, [this](uint32_t block) { freed_.push_back(block); });
  }
  std::vector<uint32_t> freed_;
};

TEST_F(SoundFrameworkSoundObjectTest, ConstructionStoresTheRootTableTheDescriptorAndTheOwner) {
  // A marker just past the three words shows that the construction writes no further.
  PlantU32(kObject + 12, 0x12345678);
  // The owner is passed before the descriptor but stored after it: the descriptor goes to +4, the
  // owner to +8.
  fw::kSoundObjectConstruct(kObject, 0x82600000, 0x82887C70);
  EXPECT_EQ(ReadU32(kObject), kRootTable);
  EXPECT_EQ(ReadU32(kObject + 4), 0x82887C70u);
  EXPECT_EQ(ReadU32(kObject + 8), 0x82600000u);
  EXPECT_EQ(ReadU32(kObject + 12), 0x12345678u) << "a derived class's fields are left alone";
  EXPECT_EQ(fw::kSoundObjectGetOwner(kObject), 0x82600000u);
  // Without another table in place first, the check after the destructor would pass even if it
  // wrote nothing.
  PlantU32(kObject, 0x8200BDC0);  // a derived class's table
  fw::kSoundObjectDestructBase(kObject);
  EXPECT_EQ(ReadU32(kObject), kRootTable);
  EXPECT_EQ(ReadU32(kObject + 8), 0x82600000u);
}

TEST_F(SoundFrameworkSoundObjectTest, DeleteFreesOnlyWhenBitZeroOfTheFlagsIsSet) {
  for (const auto& c : tavo::test::kDeleteFlagCases) {
    SCOPED_TRACE(c.flags);
    freed_.clear();
    fw::kSoundObjectConstruct(kObject, 0, 0);
    PlantU32(kObject, 0x8200BDC0);
    // The object's address comes back whether or not the block was freed, and the root table is
    // restored in both cases.
    EXPECT_EQ(fw::kSoundObjectDelete(kObject, c.flags), kObject);
    EXPECT_EQ(ReadU32(kObject), kRootTable);
    EXPECT_EQ(freed_, c.frees ? std::vector<uint32_t>{kObject} : std::vector<uint32_t>{});
  }
}

TEST_F(SoundFrameworkSoundObjectTest, NewInstancesAreReportedToTheListenerWhenOneIsInstalled) {
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> reports;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kListenerSlot2, [&](uint32_t listener, uint32_t creator, uint32_t created) {
        reports.emplace_back(listener, creator, created);
      });
  PlantU32(kListener, kListenerTable);
  // Slot 2 of a table of 4-byte entries is at 2 x 4 = +8.
  PlantU32(kListenerTable + 8, kListenerSlot2);
  // Zero means that no listener is installed. The table and its slot are already valid here, so
  // the missing report is due to this word alone.
  PlantU32(kListenerWord, 0);
  fw::kSoundObjectNotifyCreated(kObject, 0x82600040);
  EXPECT_TRUE(reports.empty());
  PlantU32(kListenerWord, kListener);
  fw::kSoundObjectNotifyCreated(kObject, 0x82600040);
  ASSERT_EQ(reports.size(), 1u);
  // The listener comes first, as the object being called, followed by the creator and the new
  // instance.
  EXPECT_EQ(reports[0], std::make_tuple(kListener, kObject, 0x82600040u));
}

TEST_F(SoundFrameworkSoundObjectTest, TheEmptyMethodsChangeNothing) {
  fw::kSoundObjectConstruct(kObject, 0x82600000, 0x82887C70);
  fw::kSoundObjectNoOpA(kObject);
  fw::kSoundObjectNoOpB(kObject);
  EXPECT_EQ(ReadU32(kObject), kRootTable);
  EXPECT_EQ(ReadU32(kObject + 4), 0x82887C70u);
  EXPECT_EQ(ReadU32(kObject + 8), 0x82600000u);
}


// Words a script may have written where a playback object is expected: only one whose table's
// message slot names a served function may be called.
TEST_F(SoundFrameworkSoundObjectTest, OnlyAWordWithAServedMessageSlotTakesMessages) {
  constexpr uint32_t kTable = 0x82C014C0;
  constexpr uint32_t kHandler = 0x82100020;
  constexpr uint32_t kUnregistered = 0x82832000;  // served by the table, no function there
  // The handler does nothing; it only has to be registered, so that its address counts as a served
  // function.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(kHandler, [](uint32_t, uint32_t, uint32_t) {});
  const struct {
    const char* what;
    uint32_t object;
    uint32_t table;
    uint32_t slot;
    bool takes;
  } cases[] = {
      {"a real object", kObject, kTable, kHandler, true},
      {"null", 0, kTable, kHandler, false},
      {"unaligned", kObject + 2, kTable, kHandler, false},
      {"outside guest memory", 0x00001000, kTable, kHandler, false},
      {"a table word outside guest memory", kObject, 0x00002000, kHandler, false},
      {"an unaligned table word", kObject, kTable + 1, kHandler, false},
      {"an empty message slot", kObject, kTable, 0, false},
      {"a slot outside the code", kObject, kTable, 0x12345678, false},
      {"a slot with no function", kObject, kTable, kUnregistered, false},
  };
  // Each refused case differs from the real object in one value. The table word is planted at
  // kObject even when the case passes another address, so null, unaligned and outside words are
  // refused for the address itself.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(kObject, c.table);
    // The message slot is the table's second word. It is planted at the real table even when the
    // object's table word points elsewhere, so a check that ignored a bad table word would find a
    // good slot.
    PlantU32(kTable + 4, c.slot);
    EXPECT_EQ(fw::SoundObjectTakesMessages(c.object), c.takes);
  }
}

}  // namespace
