// The script slot (kind 3): creation as a list holder, the check, the state word accessors, the
// restart by mode with the variable store's operations in order, and the variable copy. Slot: +0
// variable store, +4 state word (0xCDCDCDCD unset), +8 and +9 state bytes.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine_objects_component_fixture.h"

namespace tavo::engine::objects::test {
namespace {

// Runs the script slot's functions against doubles of the store operations, which do nothing but
// write a line to log_, so one comparison shows both which operations ran and in what order.
// MakeObject plants a slot with known values, and the tests read it back to see which fields a
// call changed. The loading byte and the distinguished record are answered from fixture members,
// which a test sets to hold a restart back or let it through.
inline constexpr uint32_t kNewList = 0x82250560;
inline constexpr uint32_t kCopyStore = 0x82250E40;
inline constexpr uint32_t kResetStore = 0x822509B8;
inline constexpr uint32_t kReloadStore = 0x82250B58;
inline constexpr uint32_t kRestartStore = 0x82250BE0;
inline constexpr uint32_t kStoreHook = 0x82250AF0;
inline constexpr uint32_t kLoadingFrameByte = 0x82103508;
inline constexpr uint32_t kDistinguished = 0x82131318;
inline constexpr uint32_t kRecordNode = 0x82131310;
inline constexpr uint32_t kPersistentTable = 0x82BFF7C0;

class ScriptSlotTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    // The list's 20 bytes are handed out here and do not show up in allocations_, so the creation
    // test sees only the slot's own 12.
    RegisterDouble<uint32_t()>(kNewList, [this] { return Allocate(20); });
    RegisterDouble<void(uint32_t, uint32_t)>(
        kCopyStore, [this](uint32_t s, uint32_t d) { Note("copy " + Hex(s) + " " + Hex(d)); });
    RegisterDouble<void(uint32_t)>(kResetStore, [this](uint32_t s) { Note("reset " + Hex(s)); });
    RegisterDouble<void(uint32_t)>(kReloadStore, [this](uint32_t s) { Note("reload " + Hex(s)); });
    RegisterDouble<void(uint32_t, uint32_t)>(kRestartStore, [this](uint32_t s, uint32_t m) {
      Note("restart " + Hex(s) + " " + std::to_string(m));
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kStoreHook, [this](uint32_t s, uint32_t p, uint32_t m) {
          Note("hook " + Hex(s) + " " + std::to_string(p) + " " + std::to_string(m));
        });
    // The lambdas read the members at call time, so a test can change loading_ or distinguished_
    // after SetUp and the next call sees it.
    RegisterDouble<uint8_t()>(kLoadingFrameByte, [this] { return loading_; });
    RegisterDouble<uint32_t()>(kDistinguished, [this] { return distinguished_; });
    RegisterDouble<uint32_t(uint32_t)>(kRecordNode, [this](uint32_t r) { return ReadU32(r + 4); });
  }
  // An object with a descriptor (state flags) and a slot whose store is kStore.
  uint32_t MakeObject(uint8_t state_flags) {
    const uint32_t object = NewObject();
    const uint32_t descriptor = Allocate(100);
    PlantU32(object + 4, descriptor);
    PlantU8(descriptor + 0x29, state_flags);
    const uint32_t slot = Allocate(12);
    PlantU32(object + 12, slot);
    PlantU32(slot, kStore);
    // Three different nonzero marks: a field that a restart leaves alone still reads its mark, and
    // one it resets reads 0xCDCDCDCD or 0.
    PlantU32(slot + 4, 0x11);
    PlantU8(slot + 8, 0x22);
    PlantU8(slot + 9, 0x33);
    return object;
  }
  // Nothing is planted behind this address; the doubles only print it.
  static constexpr uint32_t kStore = 0x82580000;
  uint8_t loading_ = 0;
  uint32_t distinguished_ = 0;
};

TEST_F(ScriptSlotTest, NewSlotIsAListHolder) {
  const uint32_t slot = kNewScriptSlot().address();
  EXPECT_EQ(allocations_, (std::vector<std::pair<uint32_t, uint32_t>>{{12, 0}}));
  EXPECT_NE(ReadU32(slot), 0u);
  EXPECT_EQ(ReadU32(slot + 4), 0xCDCDCDCDu);
  EXPECT_EQ(ReadU8(slot + 8), 0);
  kSetSlotWord(vdk::GuestPtr<ScriptSlot>(slot), 0x1234);
  EXPECT_EQ(ReadU32(slot + 4), 0x1234u);
  EXPECT_EQ(kGetSlotWord(vdk::GuestPtr<ScriptSlot>(slot)), 0x1234u);
}

TEST_F(ScriptSlotTest, AttachingKeepsAnExistingSlot) {
  const uint32_t object = NewObject();
  kCreateComponent3(vdk::GuestPtr<GameObject>(object));
  const uint32_t slot = ReadU32(object + 12);
  ASSERT_NE(slot, 0u);
  // The second attach logs error 13 and must leave the slot word as it was.
  kCreateComponent3(vdk::GuestPtr<GameObject>(object));
  EXPECT_EQ(ReadU32(object + 12), slot);
  kCheckScriptSlot(vdk::GuestPtr<GameObject>(object));
  // The check is silent for the object with a slot and logs error 15 for this one without.
  // Creating on a null object, next, logs error 14.
  kCheckScriptSlot(vdk::GuestPtr<GameObject>(NewObject()));
  kCreateComponent3(vdk::GuestPtr<GameObject>(0));
  EXPECT_EQ(log_, (Log{"clear 0", "error 13", "clear 0", "error 15", "clear 0", "error 14"}));
}

TEST_F(ScriptSlotTest, RestartByMode) {
  const std::string s = Hex(kStore);
  struct Case {
    uint32_t mode;
    uint8_t flags;
    bool persistent;
    Log calls;
    uint8_t byte9;
  };
  // Flag 0x08 picks reload instead of the hook in modes 0 and 1, and reset follows either one.
  // Modes 2 and 4 make a single restart call that carries the mode, and mode 5 calls nothing. Only
  // mode 0 clears byte +9; the other rows keep the planted 0x33.
  for (const Case& c : {
           Case{0, 0x00, false, {"hook " + s + " 0 0", "reset " + s}, 0},
           Case{0, 0x08, false, {"reload " + s, "reset " + s}, 0},
           Case{1, 0x00, true, {"hook " + s + " 1 1", "reset " + s}, 0x33},
           Case{1, 0x08, false, {"reload " + s, "reset " + s}, 0x33},
           Case{2, 0x08, false, {"restart " + s + " 2"}, 0x33},
           Case{4, 0x00, false, {"restart " + s + " 4"}, 0x33},
           Case{5, 0x00, false, {}, 0x33},
       }) {
    SCOPED_TRACE(c.mode);
    log_.clear();
    const uint32_t object = MakeObject(c.flags);
    // The object is planted in the entry at +4 for every row, so this first word alone decides
    // whether it counts as persistent. With 1 here the mode 1 row logs "hook ... 1 1", the first 1
    // being that answer and the second the mode.
    PlantU32(kPersistentTable, c.persistent ? 1 : 0);
    PlantU32(kPersistentTable + 4, object);
    kRestartObjectScript(vdk::GuestPtr<GameObject>(object), c.mode);
    const uint32_t slot = ReadU32(object + 12);
    // The state word and byte +8 are reset in every row, even for mode 5, where no store operation
    // runs.
    EXPECT_EQ(ReadU32(slot + 4), 0xCDCDCDCDu);
    EXPECT_EQ(ReadU8(slot + 8), 0);
    EXPECT_EQ(ReadU8(slot + 9), c.byte9);
    EXPECT_EQ(log_, c.calls);
  }
}

TEST_F(ScriptSlotTest, TheDistinguishedObjectWaitsForTheLoadingFrame) {
  const uint32_t object = MakeObject(0);
  const uint32_t record = Allocate(20);
  const uint32_t node = NewObjectNode(object);
  // The record leads to the object through its node: the kRecordNode double returns the word at
  // +4.
  PlantU32(record + 4, node);
  distinguished_ = record;
  loading_ = 1;
  kRestartObjectScript(vdk::GuestPtr<GameObject>(object), 0);
  EXPECT_TRUE(log_.empty());
  // The planted 0x11 shows that the restart stopped before resetting the state word, not just
  // before the store calls.
  EXPECT_EQ(ReadU32(ReadU32(object + 12) + 4), 0x11u);
  // Another object, a node of another kind or no loading frame: the restart goes on.
  for (int variant = 0; variant < 3; ++variant) {
    log_.clear();
    loading_ = variant == 2 ? 0 : 1;
    // Variant 1 changes the node's kind to 1, while variants 0 and 2 keep 2, so each pass breaks
    // just one of the three conditions for waiting.
    PlantU32(node, variant == 1 ? 1 : 2);
    const uint32_t target = variant == 0 ? MakeObject(0) : object;
    kRestartObjectScript(vdk::GuestPtr<GameObject>(target), 2);
    EXPECT_EQ(log_, (Log{"restart " + Hex(kStore) + " 2"})) << variant;
  }
}

TEST_F(ScriptSlotTest, RestartWithoutSlotReportsAndStops) {
  const uint32_t object = NewObject();
  kRestartObjectScript(vdk::GuestPtr<GameObject>(object), 0);
  // Same report as the failed check, and no store operation after it.
  EXPECT_EQ(log_, (Log{"clear 0", "error 15"}));
}

// The slot word comes from the level data: one naming memory the game never committed is
// refused in every mode, and nothing is written or restarted.
TEST_F(ScriptSlotTest, ASlotWordNamingNoMemoryRestartsNothing) {
  for (uint32_t mode = 0; mode <= 5; ++mode) {
    const uint32_t object = MakeObject(0);
    PlantU32(object + 12, 0x00100000);
    log_.clear();
    kRestartObjectScript(vdk::GuestPtr<GameObject>(object), mode);
    // Unlike a zero slot word, which logs error 15, this one is refused without a report.
    EXPECT_EQ(log_, Log{}) << mode;
  }
}

TEST_F(ScriptSlotTest, CopyHandsTheSourceStoreFirst) {
  const uint32_t destination = MakeObject(0);
  const uint32_t source = MakeObject(0);
  // Gives the source a store of its own; with kStore on both sides a swapped argument order would
  // go unnoticed. The call takes the destination first, but the store copy gets the source first.
  PlantU32(ReadU32(source + 12), 0x82590000);
  kCopyScriptVariables(vdk::GuestPtr<GameObject>(destination), vdk::GuestPtr<GameObject>(source));
  EXPECT_EQ(log_, (Log{"copy 82590000 " + Hex(kStore)}));
}

}  // namespace
}  // namespace tavo::engine::objects::test
