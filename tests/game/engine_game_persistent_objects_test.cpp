// The persistent-object table and the game module's one-line field routines, through their guest
// entries.
//   Table at 0x82BFF7C0: +0 count, +4 twenty object words (to 0x82BFF814). Object: +4 record;
//   record byte +41 bit 0x08. Full-table diagnostic format 0x8200528C, texts 0x820052A8,
//   0x820052B0. NotifyObjectComponents 0x821268C8 (object, event); FindSavedValue 0x82219310
//   (owner, tag). Fallback words: gate 0x82836E2C, skip 0x82836EB4, hook address 0x82836EBC.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

// Exercises the persistent-object table by planting guest memory, calling the game entries and
// reading the memory back. Adding appends an object word and raises the count; refreshing walks
// the entries, notifies each object and then sets a bit in its record, with a double logging the
// notifications. The remaining tests cover small field accessors, a saved-value lookup and the
// fallback hook, which share only the fixture with the table.
constexpr uint32_t kTable = 0x82BFF7C0;
// The first word past the table: 4 bytes of count plus 20 * 4 bytes of entries make 0x54.
constexpr uint32_t kAfterTable = 0x82BFF814;
constexpr uint32_t kObjects = 0x82A10000;  // object i at kObjects + 0x40 * i
constexpr uint32_t kRecords = 0x82A20000;  // its record at kRecords + 0x40 * i
constexpr uint32_t kHookAddress = 0x82805910;

class EngineStatePersistentObjectsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantString(0x8200528C, "%s %s\n");
    PlantString(0x820052A8, "FULL");
    PlantString(0x820052B0, "TABLE");
    // Twenty-one words: the count and the twenty entries.
    for (uint32_t i = 0; i < 21; ++i)
      PlantU32(kTable + 4 * i, 0);
    // A guard value, since an entry written at index 20 would land exactly here.
    PlantU32(kAfterTable, 0xC0FFEE00);
    RegisterDouble<void(uint32_t, uint32_t)>(0x821268C8, [this](uint32_t object, uint32_t event) {
      notified_.emplace_back(object, event);
    });
  }
  static uint32_t Object(uint32_t i) { return kObjects + 0x40 * i; }
  static uint32_t Record(uint32_t i) { return kRecords + 0x40 * i; }

  std::vector<std::pair<uint32_t, uint32_t>> notified_;
};

TEST_F(EngineStatePersistentObjectsTest, TwentyObjectsFillTheTable) {
  for (uint32_t i = 0; i < 20; ++i)
    game::kAddPersistentObject(Object(i));
  EXPECT_EQ(ReadU32(kTable), 20u);
  for (uint32_t i = 0; i < 20; ++i)
    EXPECT_EQ(ReadU32(kTable + 4 + 4 * i), Object(i));
  // The twenty-first add is refused: the count stays 20, the last entry is not replaced and the
  // guard word survives.
  game::kAddPersistentObject(Object(20));
  EXPECT_EQ(ReadU32(kTable), 20u);
  EXPECT_EQ(ReadU32(kTable + 4 + 4 * 19), Object(19));
  EXPECT_EQ(ReadU32(kAfterTable), 0xC0FFEE00u);
}

// Adding does not look for duplicates, so the same object takes two entries.
TEST_F(EngineStatePersistentObjectsTest, AddTwiceAndForgedCounts) {
  game::kAddPersistentObject(Object(1));
  game::kAddPersistentObject(Object(1));
  EXPECT_EQ(ReadU32(kTable), 2u);
  EXPECT_EQ(ReadU32(kTable + 4), Object(1));
  EXPECT_EQ(ReadU32(kTable + 8), Object(1));
  // The two large counts are negative as signed words and would pass a signed comparison with
  // twenty. An add must leave such a count as it is, neither repairing nor raising it.
  for (const uint32_t forged : {21u, 0x80000000u, 0xFFFFFFFFu}) {
    PlantU32(kTable, forged);
    game::kAddPersistentObject(Object(2));
    EXPECT_EQ(ReadU32(kTable), forged);
    EXPECT_EQ(ReadU32(kAfterTable), 0xC0FFEE00u);
  }
}

TEST_F(EngineStatePersistentObjectsTest, RefreshOfAnEmptyTableDoesNothing) {
  game::kRefreshPersistentObjects();
  EXPECT_TRUE(notified_.empty());
}

TEST_F(EngineStatePersistentObjectsTest, RefreshNotifiesAndMarksInOrder) {
  for (uint32_t i = 0; i < 3; ++i) {
    PlantU32(Object(i) + 4, Record(i));
    // Bit 0x08 is clear in 0x21, so marking must give 0x29 and keep the other bits. The bytes on
    // either side get 0x77 to reveal a wider store.
    PlantU8(Record(i) + 41, 0x21);
    PlantU8(Record(i) + 40, 0x77);
    PlantU8(Record(i) + 42, 0x77);
    game::kAddPersistentObject(Object(i));
  }
  // Record 1 is already marked. Its object is still notified, and its byte stays 0x08.
  PlantU8(Record(1) + 41, 0x08);
  game::kRefreshPersistentObjects();
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {Object(0), 0}, {Object(1), 0}, {Object(2), 0}};
  EXPECT_EQ(notified_, expected);
  EXPECT_EQ(ReadU8(Record(0) + 41), 0x29u);
  EXPECT_EQ(ReadU8(Record(1) + 41), 0x08u);
  EXPECT_EQ(ReadU8(Record(2) + 41), 0x29u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadU8(Record(i) + 40), 0x77u);
    EXPECT_EQ(ReadU8(Record(i) + 42), 0x77u);
  }
}

// A forged count walks the twenty entries only; null entries and missing records are notified
// (the notification reports them) but nothing is marked through them.
TEST_F(EngineStatePersistentObjectsTest, RefreshOfAForgedTableStaysInside) {
  for (uint32_t i = 0; i < 20; ++i) {
    // Object 3 has no record and entry 5 is null, the two ways in which the mark has nowhere to
    // go.
    PlantU32(Object(i) + 4, i == 3 ? 0 : Record(i));
    PlantU8(Record(i) + 41, 0);
    PlantU32(kTable + 4 + 4 * i, i == 5 ? 0 : Object(i));
  }
  PlantU32(kTable, 0xFFFFFFFF);
  // A plausible object just past the table: a walk that trusted the forged count would notify it
  // as the twenty-first.
  PlantU32(kAfterTable, Object(21));
  game::kRefreshPersistentObjects();
  // Stops the test on a wrong size, because the next line indexes the list.
  ASSERT_EQ(notified_.size(), 20u);
  EXPECT_EQ(notified_[5].first, 0u);
  for (uint32_t i = 0; i < 20; ++i) {
    // Record 5 exists, but it stays at 0 because the only way to it is through the null entry.
    EXPECT_EQ(ReadU8(Record(i) + 41), (i == 3 || i == 5) ? 0u : 0x08u) << i;
  }
}

TEST_F(EngineStatePersistentObjectsTest, FieldRoutines) {
  constexpr uint32_t kAddress = 0x82A30000;
  PlantU32(kAddress, 0xDEADBEEF);
  EXPECT_EQ(game::kLoadWordAt(kAddress), 0xDEADBEEFu);
  EXPECT_EQ(game::kLoadRecordFirstWord(kAddress), 0xDEADBEEFu);
  PlantU8(kAddress + 29, 0x5C);
  EXPECT_EQ(game::kGetByteAt29(kAddress), 0x5Cu);
  PlantU8(kAddress + 41, 0x31);
  // The routine returns the updated byte, 0x31 | 0x08 = 0x39, and a second call changes nothing.
  EXPECT_EQ(game::kSetFlag8At41(kAddress), 0x39u);
  EXPECT_EQ(ReadU8(kAddress + 41), 0x39u);
  EXPECT_EQ(game::kSetFlag8At41(kAddress), 0x39u);
  EXPECT_EQ(ReadU8(kAddress + 40), 0u);
  EXPECT_EQ(ReadU8(kAddress + 42), 0u);
}

// The lookup is asked with the address plus 0x18 as owner and decimal 50 as tag. Its result comes
// back unchanged, including 0 when nothing is found.
TEST_F(EngineStatePersistentObjectsTest, SavedValueOfTagFifty) {
  std::vector<std::pair<uint32_t, uint32_t>> asked;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82219310, [&](uint32_t owner, uint32_t tag) {
    asked.emplace_back(owner, tag);
    return owner == 0x82A30018 ? 0x82A40000u : 0u;
  });
  EXPECT_EQ(game::kFindSavedValueTag50(0x82A30000), 0x82A40000u);
  EXPECT_EQ(game::kFindSavedValueTag50(0x82A30100), 0u);
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0x82A30018, 50}, {0x82A30118, 50}};
  EXPECT_EQ(asked, expected);
}

TEST_F(EngineStatePersistentObjectsTest, FallbackHookRunsAtMostOnce) {
  int hooked = 0;
  RegisterDouble<void()>(kHookAddress, [&] { ++hooked; });
  // A non-zero skip word suppresses the hook whatever the gate holds, and a zero hook address
  // means that nothing is called. With skip at 0 and a hook set, both gate values give one call.
  const struct {
    uint32_t gate, skip, hook;
    int calls;
  } cases[] = {
      {1, 0, kHookAddress, 1}, {1, 1, kHookAddress, 0},
      {0, 0, kHookAddress, 1},  // re-entered itself for ever on the console
      {0, 1, kHookAddress, 0}, {1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.gate) + "/" + std::to_string(c.skip));
    // The counter is shared by the cases, so it starts again at 0 for each.
    hooked = 0;
    PlantU32(0x82836E2C, c.gate);
    PlantU32(0x82836EB4, c.skip);
    PlantU32(0x82836EBC, c.hook);
    game::kInvokeFallbackHook();
    EXPECT_EQ(hooked, c.calls);
  }
}

}  // namespace
