// The level object table: making the pool's slots, the listed objects, a slot's release, the
// per-frame end of finished spawned objects and the owner queries.
//   Pool 0x82875AAC: +0 N, +4 first listed, +8 last, +12 count, +16 nodes (128 bytes), +20 rows
//   (44 bytes), +24 owner words. Listed entry: +0 next, +4 previous, +8 list, +12 key, +16 object.
//   Descriptor: +0 set-up, +4 key, +8 instance id, +0x10 end byte, +0x20 behaviour flags, +0x29
//   flags (0x04 placed, 0x10 listed). Node: +0 kind, +4 owner, +20 next sibling, +32 local.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_pool_api.h"
#include "engine_objects_pool_fixture.h"

namespace tavo::engine::objects::pool_test {
namespace {

// Builds level object pools in guest memory and checks how slots are made, listed, queried, ended
// and released. The function under test calls doubles that log to calls_ or plant memory, so the
// tests can compare both the order of calls and the memory left behind. A slot is reached as node,
// then object at +4, then descriptor at the object's +4, whose instance id less 0x10000 gives the
// slot's index. PlantPool lays out live slots this way; TemplateStateSizeTest adds script records
// to the same fixture and checks the block sizes that follow from them.
constexpr uint32_t kPool = 0x82875AAC;

class LevelObjectTableTest : public ObjectPoolTest {
 protected:
  void SetUp() override {
    ObjectPoolTest::SetUp();
    RegisterDouble<uint32_t(int32_t)>(0x822F7920, [this](int32_t n) {
      Log("nodes " + std::to_string(n));
      return Allocate(128 * static_cast<uint32_t>(n));
    });
    // This double and the next two stand in for the makers of an object's components. Each stores
    // a fresh block in the object it is given (descriptor at +4, animation at +0, script slot at
    // +12), so the slot test can see where the blocks end up.
    RegisterDouble<void(uint32_t)>(0x82124C08,
                                   [this](uint32_t o) { PlantU32(o + 4, Allocate(100)); });
    RegisterDouble<void(uint32_t)>(0x82126580,
                                   [this](uint32_t o) { PlantU32(o + 0, Allocate(0x1B4)); });
    RegisterDouble<void(uint32_t)>(0x82124158,
                                   [this](uint32_t o) { PlantU32(o + 12, Allocate(16)); });
    RegisterDouble<void(uint32_t, uint32_t)>(
        0x82125100, [this](uint32_t d, uint32_t node) { PlantU32(d + 12, node); });
    RegisterDouble<void()>(0x82114C98, [this] { Log("prepare"); });
    RegisterDouble<void(uint32_t)>(0x82117A98, [this](uint32_t n) { Log("init " + Slot(n)); });
    RegisterDouble<void(uint32_t)>(0x82126868, [this](uint32_t) { Log("release components"); });
    RegisterDouble<void(uint32_t)>(0x82126C30, [this](uint32_t o) { Log("end " + Hex(o)); });
    RegisterDouble<uint32_t(uint32_t)>(
        0x8211A3F0, [this](uint32_t n) { return static_cast<uint32_t>(n == at_end_); });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821198B0, [this](uint32_t n, uint32_t o) {
      Log("release channels " + Slot(n) + " " + Hex(o));
    });
    RegisterDouble<void(uint32_t)>(0x82130DA8,
                                   [this](uint32_t ref) { Log("free list " + Hex(ref)); });
    RegisterDouble<void(uint32_t)>(0x82118490,
                                   [this](uint32_t o) { Log("release slot " + Hex(o)); });
    // The word arrives by address and is logged before it is zeroed. The zero lets a test see that
    // the caller passed its own field and not a copy of it.
    RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [this](uint32_t ref, uint32_t channel) {
      Log("free " + Hex(ReadU32(ref)) + " " + std::to_string(channel));
      PlantU32(ref, 0);
    });
  }
  static std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
  }
  // Reads the pool's node word at the moment of the call, so the number is right only once pool
  // +16 is set. A node 256 bytes past the first is slot 2.
  std::string Slot(uint32_t node) const {
    return "slot " + std::to_string((node - ReadU32(kPool + 16)) / 128);
  }
  void Log(const std::string& line) { calls_.push_back(line); }

  // A planted pool of n slots, each with a live object holding a descriptor (set up, key 5,
  // instance 0x10000 + i) and an animation component; free owner words.
  void PlantPool(uint32_t n) {
    // The owner words are indexed like the nodes, so slot i's owner is at owners + 4 * i, and its
    // id 0x10000 + i leads back to the same i.
    const uint32_t nodes = Allocate(128 * n), owners = Allocate(4 * n);
    PlantU32(kPool, n);
    PlantU32(kPool + 16, nodes);
    PlantU32(kPool + 20, Allocate(44 * n));
    PlantU32(kPool + 24, owners);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t object = Allocate(44), descriptor = Allocate(100);
      PlantU32(object + 0, Allocate(0x1B4));
      PlantU32(object + 4, descriptor);
      PlantU32(descriptor + 4, 5);
      PlantU32(descriptor + 8, 0x10000 + i);
      PlantU32(nodes + 128 * i + 0, 2);
      PlantU32(nodes + 128 * i + 4, object);
    }
  }
  uint32_t Node(uint32_t i) const { return ReadU32(kPool + 16) + 128 * i; }
  uint32_t Object(uint32_t i) const { return ReadU32(Node(i) + 4); }
  uint32_t Descriptor(uint32_t i) const { return ReadU32(Object(i) + 4); }
  void SetOwner(uint32_t i, uint32_t owner) { PlantU32(ReadU32(kPool + 24) + 4 * i, owner); }
  uint32_t Owner(uint32_t i) const { return ReadU32(ReadU32(kPool + 24) + 4 * i); }

  std::vector<std::string> calls_;
  // The one node that the double at 0x8211A3F0 reports as at its end; 0 matches no planted node.
  uint32_t at_end_ = 0;
};

TEST_F(LevelObjectTableTest, NoSlotsAreMadeForACountOfZero) {
  PlantU32(kPool, 0);
  kCreateLevelObjectSlots();
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(allocations_.empty());
  EXPECT_EQ(ReadU32(kPool + 16), 0u);
}

TEST_F(LevelObjectTableTest, EachSlotGetsANodeAnEmptiedObjectAndItsComponentsInItsRow) {
  PlantU32(kPool, 3);
  kCreateLevelObjectSlots();
  // The slot numbers come from pool +16, so this also shows that the node array is stored in the
  // pool before the first init call.
  EXPECT_EQ(calls_, (std::vector<std::string>{"nodes 3", "prepare", "init slot 0", "init slot 1",
                                              "init slot 2"}));
  ASSERT_GE(allocations_.size(), 2u);
  // 132 is three rows of 44 bytes and 12 is three owner words of 4. The nodes are not here because
  // they come from their own double, logged as "nodes 3".
  EXPECT_EQ(allocations_[0], (Allocation{132, 0}));
  EXPECT_EQ(allocations_[1], (Allocation{12, 0}));
  const uint32_t rows = ReadU32(kPool + 20);
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t node = Node(i), object = Object(i), row = rows + 44 * i;
    EXPECT_EQ(ReadU32(node + 0), 2u);
    EXPECT_NE(object, 0u);
    // The components belong to the row, which has the object's layout (+0, +4, +12); the object
    // itself must hold none of them.
    EXPECT_EQ(ReadBytes(object, 44), std::vector<uint8_t>(44, 0)) << "slot " << i;
    const uint32_t animation = ReadU32(row + 0), descriptor = ReadU32(row + 4);
    EXPECT_NE(animation, 0u);
    EXPECT_NE(ReadU32(row + 12), 0u);
    EXPECT_EQ(ReadU32(node + 32), animation + 0x18);
    // All ones in the first word marks a descriptor that was never set up, the value the per-frame
    // end passes over. The id starts at 0x10000, which is also what a release puts back.
    EXPECT_EQ(ReadU32(descriptor + 0), 0xFFFFFFFFu);
    EXPECT_EQ(ReadU32(descriptor + 4), 0xFFFFFFFFu);
    EXPECT_EQ(ReadU32(descriptor + 8), 0x10000u);
    EXPECT_EQ(ReadU32(descriptor + 12), node);
    EXPECT_EQ(Owner(i), 0u);
  }
}

TEST_F(LevelObjectTableTest, ListingAppendsNewKeysAndRefusesListedOnes) {
  auto make = [this](uint32_t key) {
    const uint32_t object = Allocate(44), descriptor = Allocate(100);
    PlantU32(object + 4, descriptor);
    PlantU32(descriptor + 4, key);
    PlantU8(descriptor + 0x29, 0x01);
    return object;
  };
  // again is a different object with a's key, so a refusal can only come from comparing keys, not
  // addresses.
  const uint32_t a = make(0x100), b = make(0x200), again = make(0x100);
  kListLevelObject(vdk::GuestPtr<GameObject>(a));
  kListLevelObject(vdk::GuestPtr<GameObject>(b));
  const uint32_t first = ReadU32(kPool + 4), last = ReadU32(kPool + 8);
  EXPECT_EQ(ReadU32(kPool + 12), 2u);
  EXPECT_EQ(ReadU32(first + 0), last);
  EXPECT_EQ(ReadU32(last + 4), first);
  // An entry's list word is the address of the three-word anchor at pool +4, not of the pool
  // itself.
  EXPECT_EQ(ReadU32(last + 8), kPool + 4);
  EXPECT_EQ(ReadU32(last + 12), 0x200u);
  EXPECT_EQ(ReadU32(last + 16), b);
  // 0x01 becomes 0x11: listing sets the 0x10 bit and keeps the bits already there.
  EXPECT_EQ(ReadU8(ReadU32(b + 4) + 0x29), 0x11);
  // Only the guest code's allocations are recorded here, not the objects planted by make: one
  // 20-byte entry for each listing.
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{20, 0}, {20, 0}}));
  EXPECT_TRUE(TakeErrors().empty());

  // The duplicate raises error 53 and clears it again, and the refused object's components are
  // released. No entry is allocated for it, so the key check has to come before the allocation.
  kListLevelObject(vdk::GuestPtr<GameObject>(again));
  EXPECT_EQ(TakeErrors(), (std::vector<ErrorEvent>{Raised(53), Cleared()}));
  EXPECT_EQ(calls_, (std::vector<std::string>{"release components"}));
  EXPECT_EQ(ReadU32(kPool + 12), 2u);
  EXPECT_EQ(allocations_.size(), 2u);
}

TEST_F(LevelObjectTableTest, AnEntryMovesFromItsListToTheEndOfTheListedObjects) {
  const uint32_t other = Allocate(12), e1 = Allocate(20), e2 = Allocate(20), mine = Allocate(20);
  PlantU32(other + 0, e1);
  PlantU32(other + 4, e2);
  PlantU32(other + 8, 2);
  PlantU32(e1 + 0, e2);
  PlantU32(e1 + 8, other);
  PlantU32(e2 + 4, e1);
  PlantU32(e2 + 8, other);
  PlantU32(kPool + 4, mine);
  PlantU32(kPool + 8, mine);
  PlantU32(kPool + 12, 1);
  PlantU32(mine + 8, kPool + 4);
  // e1 is the first of two entries, so unlinking it must move the other anchor on to e2, clear
  // e2's previous word and take that count from 2 to 1.
  kMoveEntryToLevelList(e1);
  EXPECT_EQ(ReadU32(other + 0), e2);
  EXPECT_EQ(ReadU32(other + 8), 1u);
  EXPECT_EQ(ReadU32(e2 + 4), 0u);
  EXPECT_EQ(ReadU32(mine + 0), e1);
  EXPECT_EQ(ReadU32(e1 + 4), mine);
  // e1 still pointed to e2 before the move; if that word were kept, a walk of the listed objects
  // would run on into the other list.
  EXPECT_EQ(ReadU32(e1 + 0), 0u);
  EXPECT_EQ(ReadU32(e1 + 8), kPool + 4);
  EXPECT_EQ(ReadU32(kPool + 8), e1);
  EXPECT_EQ(ReadU32(kPool + 12), 2u);
}

TEST_F(LevelObjectTableTest, FinishedSpawnedObjectsEndAndFreeSlotsLoseTheirSiblingLink) {
  PlantPool(5);
  const uint32_t placed_owner = Allocate(128), unplaced_owner = Allocate(128);
  // The flag bytes are opposites: 0x04 has just the placed bit, 0xFB every bit but that one. A
  // test of any other bit would give the wrong answer for both owners.
  for (auto [owner, flags] : {std::pair{placed_owner, 0x04}, std::pair{unplaced_owner, 0xFB}}) {
    const uint32_t object = Allocate(44), descriptor = Allocate(100);
    PlantU32(owner + 4, object);
    PlantU32(object + 4, descriptor);
    PlantU8(descriptor + 0x29, static_cast<uint8_t>(flags));
  }
  PlantU8(Descriptor(0) + 0x10, 7);
  SetOwner(0, unplaced_owner);  // ends: its owner is no longer placed
  PlantU8(Descriptor(1) + 0x10, 7);
  SetOwner(1, placed_owner);  // stays
  // 0x20000 in the behaviour flags ties an object's life to its animation; its end byte plays no
  // part in slots 2 and 3.
  PlantU32(Descriptor(2) + 0x20, 0x20000);
  at_end_ = Node(2);  // ends: its animation is at the end
  PlantU32(Descriptor(3) + 0x20, 0x20000);
  SetOwner(3, placed_owner);                // not at the end: stays
  PlantU32(Descriptor(4) + 0, 0xFFFFFFFF);  // never set up: passed over
  PlantU8(Descriptor(4) + 0x10, 7);
  // The same nonzero sibling link in every node shows afterwards which ones were cleared.
  for (uint32_t i = 0; i < 5; ++i)
    PlantU32(Node(i) + 20, 0x8270E000);
  kEndFinishedDynamicObjects();
  EXPECT_EQ(calls_, (std::vector<std::string>{"end " + Hex(Object(0)), "end " + Hex(Object(2))}));
  // The two ways of ending treat the link differently. Slot 0, ended through its end byte, keeps
  // it; slot 2, ended with its animation, has it cleared, as does slot 4, which was never set up.
  EXPECT_EQ(ReadU32(Node(0) + 20), 0x8270E000u);
  EXPECT_EQ(ReadU32(Node(2) + 20), 0u);
  EXPECT_EQ(ReadU32(Node(3) + 20), 0x8270E000u);
  EXPECT_EQ(ReadU32(Node(4) + 20), 0u);
}

TEST_F(LevelObjectTableTest, OwnerQueriesReadTheSlotOfTheInstanceId) {
  PlantPool(3);
  SetOwner(1, 0xAAA0);
  SetOwner(2, 0xAAA0);
  EXPECT_EQ(kGetDynamicOwner(Node(1)), 0xAAA0u);
  EXPECT_EQ(kGetDynamicOwner(Node(0)), 0u);
  EXPECT_EQ(kGetDynamicOwner(0), 0u);
  // The owner is found through the id in the descriptor, not through the node's place in the
  // array. Three slots allow 0x10000 to 0x10002, so 0x10003 must give 0 instead of reading past
  // the owner words.
  PlantU32(Descriptor(0) + 8, 0x10003);  // outside the pool
  EXPECT_EQ(kGetDynamicOwner(Node(0)), 0u);
  EXPECT_EQ(kCountDynamicOfOwner(0xAAA0), 2u);
  // Slot 2's owner word still says 0xAAA0; without an animation component at object +0 it does not
  // count, and only slot 1 is left.
  PlantU32(Object(2), 0);  // no animation component: not counted
  EXPECT_EQ(kCountDynamicOfOwner(0xAAA0), 1u);
}

TEST_F(LevelObjectTableTest, ReleasingASlotEmptiesItsObject) {
  PlantPool(2);
  // Taken before the call: the release zeroes the object, after which Object(1) + 4 no longer
  // leads to the descriptor.
  const uint32_t object = Object(1), animation = ReadU32(object);
  PlantU32(Descriptor(1) + 8, 0x10001);
  const uint32_t descriptor = Descriptor(1);
  kReleaseDynamicSlot(0x10001);
  // The channels and the free list at animation +0xC4 are handled while the object still holds its
  // components, since that address comes from the object's first word.
  EXPECT_EQ(calls_, (std::vector<std::string>{"release channels slot 1 " + Hex(object),
                                              "free list " + Hex(animation + 0xC4),
                                              "release slot " + Hex(object)}));
  EXPECT_EQ(ReadU32(descriptor + 8), 0x10000u);
  EXPECT_EQ(ReadBytes(object, 44), std::vector<uint8_t>(44, 0));
  calls_.clear();
  // With two slots the valid ids are 0x10000 and 0x10001; these two lie just above and just below
  // and must do nothing.
  kReleaseDynamicSlot(0x10002);
  kReleaseDynamicSlot(0xFFFF);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(LevelObjectTableTest, KeysPastThePoolsCountNameNoSlot) {
  PlantPool(3);
  // Slot 2 stays fully planted, with a matching id and an owner, so a missing check against the
  // count would show as calls, a changed object or the owner 0xAAA0.
  PlantU32(kPool, 2);  // slot 2's node and object lie past the count
  const uint32_t object = Object(2);
  PlantU32(Descriptor(2) + 8, 0x10002);
  SetOwner(2, 0xAAA0);
  const std::vector<uint8_t> before = ReadBytes(object, 44);
  kReleaseDynamicSlot(0x10002);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(ReadBytes(object, 44), before);
  EXPECT_EQ(kGetDynamicOwner(Node(2)), 0u);
}

TEST_F(LevelObjectTableTest, FreeBlockAt120FreesASetWordOnTheSecondChannel) {
  const uint32_t record = Allocate(128);
  // A zero word at +120 means there is no block, and the free function must not be called at all.
  kFreeBlockAt120(record);
  EXPECT_TRUE(calls_.empty());
  PlantU32(record + 120, 0x8271000);
  kFreeBlockAt120(record);
  EXPECT_EQ(calls_, (std::vector<std::string>{"free 8271000 1"}));
  EXPECT_EQ(ReadU32(record + 120), 0u);
}

}  // namespace
}  // namespace tavo::engine::objects::pool_test

namespace tavo::engine::objects::pool_test {
namespace {

// Template objects: +12 script slot, whose +0 is the script record; the copy sizes come from the
// script records' entry (a double answering by record).
class TemplateStateSizeTest : public LevelObjectTableTest {
 protected:
  // The base set-up runs first, because ListObject and the logging rely on the fixture it
  // prepares.
  void SetUp() override {
    LevelObjectTableTest::SetUp();
    RegisterDouble<uint32_t(uint32_t)>(0x82251000, [this](uint32_t record) {
      Log("size " + Hex(record));
      return ReadU32(record);  // each planted record holds its own size
    });
  }
  // A listed entry for an object with a script slot whose record asks for size (0: no record,
  // ~0u: no script slot).
  void Listed(uint32_t size) {
    const uint32_t object = Allocate(44);
    if (size != ~0u) {
      const uint32_t slot = Allocate(12);
      PlantU32(object + 12, slot);
      if (size != 0) {
        const uint32_t record = Allocate(20);
        PlantU32(record, size);
        PlantU32(slot, record);
      }
    }
    ListObject(0, object);
  }
};

TEST_F(TemplateStateSizeTest, LargestUnsignedSizeOverTheListedTemplates) {
  EXPECT_EQ(kLargestTemplateStateSize(), 0u);
  Listed(~0u);
  Listed(0);
  EXPECT_EQ(kLargestTemplateStateSize(), 0u);
  Listed(592);
  Listed(20);
  // Read as signed, this would be negative and 592 would win.
  Listed(0x80000000u);  // unsigned: the largest
  Listed(52);
  EXPECT_EQ(kLargestTemplateStateSize(), 0x80000000u);
  // Six templates are listed. The first three are the one without a script slot, the one without a
  // record and the one of 592, so the answer falls back to 592.
  PlantU32(kPool + 12, 3);  // the walk goes no further than the count
  EXPECT_EQ(kLargestTemplateStateSize(), 592u);
}

TEST_F(TemplateStateSizeTest, StoredRowsWithAScriptSlotGetABlockOfTheLargestSize) {
  PlantU32(kPool, 3);
  const uint32_t rows = Allocate(3 * 44);
  PlantU32(kPool + 20, rows);
  const uint32_t slot0 = Allocate(12), slot2 = Allocate(12);
  // Rows 0 and 2 get a script slot and row 1 none, so the loop has to pass over a gap and still
  // reach the last row.
  PlantU32(rows + 12, slot0);
  PlantU32(rows + 2 * 44 + 12, slot2);
  kEquipStoredRows();  // no template has a record: nothing
  EXPECT_TRUE(allocations_.empty());
  Listed(100);
  Listed(40);
  kEquipStoredRows();
  ASSERT_EQ(allocations_.size(), 2u);
  // Both blocks have the larger of 100 and 40, so either row has room for any listed template's
  // record.
  EXPECT_EQ(allocations_[0], (Allocation{100, 0}));
  EXPECT_EQ(allocations_[1], (Allocation{100, 0}));
  EXPECT_NE(ReadU32(slot0), 0u);
  EXPECT_NE(ReadU32(slot2), 0u);
  // Each slot needs a block of its own; a shared one would let two rows overwrite each other's
  // data.
  EXPECT_NE(ReadU32(slot0), ReadU32(slot2));
  // A row without a script slot is left without one.
  EXPECT_EQ(ReadU32(rows + 44 + 12), 0u);
}

}  // namespace
}  // namespace tavo::engine::objects::pool_test
