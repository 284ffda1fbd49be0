// The engine state's distinguished records and flagged objects, the global slot table and the
// pair records.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine_objects_pool_fixture.h"

namespace tavo::engine::objects::pool_test {
namespace {

// Each test plants its lists by hand in guest memory, calls the list functions through their
// handles and checks both the results and the words left behind. The record and flagged lists live
// in a scratch area and are reached only through their head words, so a test plants the head
// before it calls anything. Flagged entries point at object nodes, through which the marking and
// query functions reach a descriptor's flag byte. Pair records differ: the code under test
// allocates them, so these tests also check the allocation sizes and what a refused allocation
// leaves.
constexpr uint32_t kRecordHead = 0x82C06820;
constexpr uint32_t kFlaggedHead = 0x82C06814;
// Ten words: index 9 lies at 0x82BCE1C0 + 36 = 0x82BCE1E4, and 0x82BCE1E8 is already outside.
constexpr uint32_t kSlots = 0x82BCE1C0;
constexpr uint32_t kPairHead = 0x82BCE198;
// Records start at +0, flagged entries at +0x800 and object nodes at +0x1000. More than 64 records
// or 64 flagged entries would run into the next region.
constexpr uint32_t kArea = 0x82610000;

class EngineListsTest : public ObjectPoolTest {
 protected:
  // A chain of 20-byte records {pending, node, next} at kArea, 32 bytes apart.
  uint32_t PlantRecords(const std::vector<std::pair<uint32_t, uint32_t>>& pending_and_node) {
    // Built from the last record to the first, so the address of the following record is known
    // when its link is written. An empty list leaves the head at 0.
    uint32_t next = 0;
    for (size_t i = pending_and_node.size(); i-- > 0;) {
      const uint32_t record = kArea + 32 * static_cast<uint32_t>(i);
      PlantU32(record + 0, pending_and_node[i].first);
      PlantU32(record + 4, pending_and_node[i].second);
      PlantU32(record + 8, next);
      next = record;
    }
    PlantU32(kRecordHead, next);
    return next;
  }
  // A game object node (node +4 object, object +4 descriptor) with the descriptor's flag byte.
  uint32_t PlantObjectNode(uint32_t index, uint8_t descriptor_flags) {
    // The 0x200 stride leaves room for the node, the object at +0x80 and the descriptor at +0xB0,
    // whose flag byte is the furthest byte used, at node + 0xD9.
    const uint32_t node = kArea + 0x1000 + 0x200 * index;
    const uint32_t object = node + 0x80;
    const uint32_t descriptor = node + 0xB0;
    PlantU32(node + 0, 2);
    PlantU32(node + 4, object);
    PlantU32(object + 4, descriptor);
    PlantU8(descriptor + 0x29, descriptor_flags);
    return node;
  }
  // Flagged entries {node, flag} linked in order, 0x20 bytes apart from kArea + 0x800.
  std::vector<uint32_t> PlantFlagged(const std::vector<std::pair<uint32_t, uint8_t>>& entries) {
    // All addresses are worked out first because each entry links forward to one that is not yet
    // written. The words at +4 and +8 are left unplanted.
    std::vector<uint32_t> addresses(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
      addresses[i] = kArea + 0x800 + 0x20 * static_cast<uint32_t>(i);
    for (size_t i = 0; i < entries.size(); ++i) {
      PlantU32(addresses[i] + 0, i + 1 < entries.size() ? addresses[i + 1] : 0);
      PlantU32(addresses[i] + 12, entries[i].first);
      PlantU8(addresses[i] + 16, entries[i].second);
    }
    PlantU32(kFlaggedHead, entries.empty() ? 0 : addresses[0]);
    return addresses;
  }
};

TEST_F(EngineListsTest, RecordAccessorsReadTheirWords) {
  const uint32_t head = PlantRecords({{0x1111, 0x2222}, {0x3333, 0x4444}});
  // The distinguished record is simply the first of the chain, the one the head word points at.
  EXPECT_EQ(kGetDistinguishedRecord(), kArea);
  EXPECT_EQ(kGetRecordNode(head), 0x2222u);
  EXPECT_EQ(kGetRecordPendingNode(head), 0x1111u);
  EXPECT_EQ(kGetRecordNext(head), kArea + 32);
  EXPECT_EQ(kGetRecordNext(kArea + 32), 0u);
}

TEST_F(EngineListsTest, HasRecordForNodeLooksAtCurrentNodesOnly) {
  // An empty list must answer 0 even for node 0, so a null node does not match by accident.
  PlantU32(kRecordHead, 0);
  EXPECT_EQ(kGetDistinguishedRecord(), 0u);
  EXPECT_EQ(kHasRecordForNode(0x2222), 0u);
  EXPECT_EQ(kHasRecordForNode(0), 0u);
  PlantRecords({{0x1111, 0x2222}, {0x5555, 0x4444}, {0, 0x6666}});
  EXPECT_EQ(kHasRecordForNode(0x2222), 1u);
  EXPECT_EQ(kHasRecordForNode(0x4444), 1u);  // the second record
  EXPECT_EQ(kHasRecordForNode(0x6666), 1u);  // the last
  EXPECT_EQ(kHasRecordForNode(0x5555), 0u);  // only a pending node
  EXPECT_EQ(kHasRecordForNode(0x7777), 0u);
}

TEST_F(EngineListsTest, NextFlaggedObjectByMode) {
  // The node words 0xA0 to 0xA4 are mere labels and point at nothing, so the walk may use only the
  // links and the flag bytes.
  const std::vector<uint32_t> e =
      PlantFlagged({{0xA0, 1}, {0xA1, 0}, {0xA2, 0}, {0xA3, 2}, {0xA4, 0}});
  EXPECT_EQ(kGetFlaggedObjectList(), e[0]);
  EXPECT_EQ(kNextFlaggedObject(e[0], 0), e[1]);  // mode 0: plain next
  EXPECT_EQ(kNextFlaggedObject(e[0], 1), e[3]);  // skips flags 0; 2 counts as set
  // Mode 7 filters just as mode 1 does: zero or nonzero is what counts, not the value.
  EXPECT_EQ(kNextFlaggedObject(e[3], 7), 0u);    // only unflagged entries follow
  EXPECT_EQ(kNextFlaggedObject(e[4], 1), 0u);    // at the end
  EXPECT_EQ(kNextFlaggedObject(e[4], 0), 0u);
  EXPECT_EQ(kNextFlaggedObject(0, 0), 0u);  // no entry: no successor, nothing read at 0
  EXPECT_EQ(kNextFlaggedObject(0, 1), 0u);
}

TEST_F(EngineListsTest, FlaggedEntryNodeWordAndFlaggingAll) {
  const std::vector<uint32_t> e = PlantFlagged({{0xA0, 0}, {0xA1, 2}, {0xA2, 0}});
  kSetFlaggedEntryNode(e[1], 0xBEEF);
  EXPECT_EQ(ReadU32(e[1] + 12), 0xBEEFu);
  EXPECT_EQ(kGetFlaggedEntryNode(e[1]), 0xBEEFu);
  // Overwrites flags 0 and 2 alike with 1, which matters because the object query accepts 1 alone.
  kFlagAllFlaggedObjects();
  for (uint32_t entry : e)
    EXPECT_EQ(ReadU8(entry + 16), 1);
}

TEST_F(EngineListsTest, MarkFlaggedObjectsInfoSetsTheListedBitOfEveryEntrysDescriptor) {
  // 0x81 lacks the listed bit 0x40 and becomes 0x81 | 0x40 = 0xC1, although its entry's flag is 0.
  // 0x40 already has the bit and must come out unchanged.
  const uint32_t a = PlantObjectNode(0, 0x81);
  const uint32_t b = PlantObjectNode(1, 0x40);
  const uint32_t bare = kArea + 0x1F00;  // a node without an object
  // The bare node and the null node stand before and after b, so the pass has to step over entries
  // without a descriptor and not stop at them.
  PlantFlagged({{a, 0}, {bare, 1}, {b, 1}, {0, 1}});
  kMarkFlaggedObjectsInfo();
  EXPECT_EQ(ReadU8(a + 0xB0 + 0x29), 0xC1);
  EXPECT_EQ(ReadU8(b + 0xB0 + 0x29), 0x40);
  EXPECT_EQ(ReadU32(bare + 4), 0u);
}

TEST_F(EngineListsTest, IsObjectFlaggedNeedsTheListedBitAndAnEntryWithFlagOne) {
  const uint32_t listed = PlantObjectNode(0, 0x40);
  // 0xBF is every bit except 0x40, so this object fails on the descriptor alone although its entry
  // is flagged 1.
  const uint32_t unmarked = PlantObjectNode(1, 0xBF);
  const uint32_t flag_two = PlantObjectNode(2, 0x40);
  const uint32_t twice = PlantObjectNode(3, 0x40);
  // Has the listed bit but never gets an entry: the bit by itself is not enough.
  const uint32_t absent = PlantObjectNode(4, 0x40);
  PlantU32(kFlaggedHead, 0);
  EXPECT_EQ(kIsObjectFlagged(listed), 0u);  // empty list
  PlantFlagged({{twice, 1}, {listed, 1}, {unmarked, 1}, {flag_two, 2}, {twice, 0}});
  EXPECT_EQ(kIsObjectFlagged(listed), 1u);
  EXPECT_EQ(kIsObjectFlagged(unmarked), 0u);
  EXPECT_EQ(kIsObjectFlagged(flag_two), 0u);
  EXPECT_EQ(kIsObjectFlagged(twice), 1u);  // a later unflagged entry does not undo a match
  EXPECT_EQ(kIsObjectFlagged(absent), 0u);
  EXPECT_EQ(kIsObjectFlagged(0), 0u);  // no node: no descriptor to read
}

TEST_F(EngineListsTest, AddFlaggedRecordAddsNothingWhenItsAllocationIsRefused) {
  const uint32_t listed = PlantObjectNode(0, 0x40);
  PlantFlagged({{listed, 1}});
  const uint32_t head = ReadU32(kFlaggedHead);
  // Replaces the fixture's allocator double with one that returns 0. The new record must then not
  // be linked, and the old head and its entry must stay usable.
  RegisterDouble(memory::kEngineAlloc, [](uint32_t, uint32_t) { return 0u; });
  kAddFlaggedRecord(0xBEEF);
  EXPECT_EQ(ReadU32(kFlaggedHead), head);
  EXPECT_EQ(kIsObjectFlagged(listed), 1u);
}

TEST_F(EngineListsTest, StoreGlobalSlotStoresInsideTheTableOnly) {
  // Fills twelve words, the ten slots plus one guard word on either side (0x82BCE1BC and
  // 0x82BCE1E8), so a store just outside the table would show.
  for (uint32_t i = 0; i < 12; ++i)
    PlantU32(kSlots - 4 + 4 * i, 0xC0C0);
  // The value comes first and the index second.
  kStoreGlobalSlot(0x99, 9);
  EXPECT_EQ(ReadU32(0x82BCE1E4), 0x99u);
  kStoreGlobalSlot(0x11, 0);
  EXPECT_EQ(ReadU32(0x82BCE1C0), 0x11u);
  EXPECT_EQ(TrapLines(), 0);
  // Index 10 is refused with one trap line. Index -1 is refused too but adds no line, so the count
  // stays at 1.
  kStoreGlobalSlot(0x77, 10);
  EXPECT_EQ(TrapLines(), 1);
  EXPECT_EQ(ReadU32(0x82BCE1E8), 0xC0C0u);
  kStoreGlobalSlot(0x77, -1);
  EXPECT_EQ(TrapLines(), 1);
  EXPECT_EQ(ReadU32(0x82BCE1BC), 0xC0C0u);
}

TEST_F(EngineListsTest, PushPairRecordPacksTheKeyAndLinksThePreviousHead) {
  PlantU32(kPairHead, 0);
  // The low 16 bits of each argument are packed, the first in the upper half: 0x12345 gives 0x2345
  // and 0xABCDEF gives 0xCDEF, so the key is 0x2345CDEF.
  kPushPairRecord(0x12345, 0xABCDEF, 7);
  const uint32_t first = ReadU32(kPairHead);
  EXPECT_EQ(first, kHeap);
  EXPECT_EQ(ReadU32(first + 0), 0x2345CDEFu);
  EXPECT_EQ(ReadU32(first + 4), 7u);
  EXPECT_EQ(ReadU32(first + 8), 0u);
  kPushPairRecord(1, 2, 3);
  const uint32_t second = ReadU32(kPairHead);
  EXPECT_NE(second, first);
  EXPECT_EQ(ReadU32(second + 0), 0x00010002u);
  EXPECT_EQ(ReadU32(second + 8), first);
  // Each push takes one 12-byte block, three words, from channel 0.
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{12, 0}, {12, 0}}));

  RegisterDouble(memory::kEngineAlloc, [](uint32_t, uint32_t) { return 0u; });
  kPushPairRecord(4, 5, 6);  // refused: the list stays
  EXPECT_EQ(ReadU32(kPairHead), second);
}

}  // namespace
}  // namespace tavo::engine::objects::pool_test
