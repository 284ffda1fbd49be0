// Owned item lists: appended at the tail with nodes of the second channel, searched by the items'
// word +4, destroyed with their items (slot 0 with the flag 1; empty items skipped) or without
// them; the names the mesh emitters use reach the same lists.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "resource/mesh/mesh_api.h"
#include "support/guest_test.h"

namespace tavo::resource::mesh::test {
namespace {

// Exercises a singly linked list whose head is one guest word and whose 8-byte nodes hold an item
// and the next node. The allocator, the free function and the items' delete entry are replaced by
// doubles that log their arguments, so a test can compare exact sequences of calls. Items and
// nodes come from fixed address ranges, which lets the links be checked by address.
constexpr uint32_t kEngineAlloc = 0x82189610;
constexpr uint32_t kEngineFree = 0x82189958;
constexpr uint32_t kList = 0x38000000;
constexpr uint32_t kNodes = 0x38001000;
constexpr uint32_t kItems = 0x38002000;  // 16 bytes each
constexpr uint32_t kTable = 0x38003000;
constexpr uint32_t kDeleteCode = 0x82100200;

class ItemListsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kList, 0x4000);
    InstallRegisteredFunctions();
    // Hands out nodes from kNodes upwards and never reuses one, so the nth node is at kNodes + 8n.
    // The request is logged before a refusal, and a refused one uses up no address.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [this](uint32_t size, uint32_t use) {
      allocs.push_back({size, use});
      if (refuse) return 0u;
      const uint32_t node = kNodes + 8 * next_++;
      // With this filling, a list ends properly only if the append itself writes the null link.
      PlantU32(node, 0xAAAAAAAA);  // not cleared by the second channel
      PlantU32(node + 4, 0xAAAAAAAA);
      return node;
    });
    // The argument is the address of the word that holds the block, not the block: the double logs
    // that word and then clears it.
    RegisterDouble<void(uint32_t, uint32_t)>(kEngineFree, [this](uint32_t ref, uint32_t use) {
      freed.push_back({ReadU32(ref), use});
      PlantU32(ref, 0);
    });
    PlantU32(kTable, kDeleteCode);
    // Each item's first word points to kTable, so a call through slot 0 lands here. The item's
    // memory is left alone and stays readable.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDeleteCode,
                                                 [this](uint32_t item, uint32_t flags) {
                                                   deleted.push_back({item, flags});
                                                   return item;
                                                 });
  }
  uint32_t Item(uint32_t n, uint32_t key) {
    const uint32_t item = kItems + 16 * n;
    PlantU32(item, kTable);
    PlantU32(item + 4, key);
    return item;
  }
  void Append(uint32_t item) { AppendItem(List(), item); }
  static vdk::GuestPtr<vdk::be_u32> List() { return vdk::GuestPtr<vdk::be_u32>(kList); }
  uint32_t Find(uint32_t key) { return FindItemByKey(List(), key); }

  // One shape for three logs: size and channel, block and channel, item and flags.
  struct Pair {
    uint32_t a, b;
    bool operator==(const Pair&) const = default;
  };
  std::vector<Pair> allocs, freed, deleted;
  bool refuse = false;
  uint32_t next_ = 0;
};

// Duplicate keys are allowed, and the search from the head returns the oldest match. The third
// append must be linked behind the second node, at kNodes + 8, not behind the head's.
TEST_F(ItemListsTest, ItemsAreAppendedInOrderAndFoundByTheirKeyWord) {
  const uint32_t a = Item(0, 7), b = Item(1, 9), c = Item(2, 7);
  EXPECT_EQ(Find(7), 0u);  // empty list
  Append(a);
  Append(b);
  Append(c);
  EXPECT_EQ(allocs, (std::vector<Pair>{{8, 1}, {8, 1}, {8, 1}}));
  EXPECT_EQ(ReadU32(kList), kNodes);
  EXPECT_EQ(ReadU32(kNodes), a);
  EXPECT_EQ(ReadU32(kNodes + 4), kNodes + 8);
  EXPECT_EQ(ReadU32(kNodes + 8 + 4), kNodes + 16);
  EXPECT_EQ(ReadU32(kNodes + 16), c);
  EXPECT_EQ(ReadU32(kNodes + 16 + 4), 0u);
  EXPECT_EQ(Find(7), a);  // the first of two
  EXPECT_EQ(Find(9), b);
  EXPECT_EQ(Find(8), 0u);
}

TEST_F(ItemListsTest, AnAppendWithoutANodeLeavesTheListAsItWas) {
  Append(Item(0, 1));
  refuse = true;
  Append(Item(1, 2));
  // The former last node still ends the list: a failed append must not link anything.
  EXPECT_EQ(ReadU32(kNodes + 4), 0u);
  EXPECT_EQ(Find(2), 0u);
}

TEST_F(ItemListsTest, DestroyingDeletesEachItemFreesEachNodeAndEmptiesTheList) {
  const uint32_t a = Item(0, 1), c = Item(2, 3);
  Append(a);
  Append(0);  // an empty item is skipped, its node freed
  Append(c);
  EXPECT_EQ(Find(3), c);  // the empty item is passed over, its word +4 not read
  DestroyItemList(List());
  // Three nodes but only two deletes, since a null item still occupies a node.
  EXPECT_EQ(deleted, (std::vector<Pair>{{a, 1}, {c, 1}}));
  EXPECT_EQ(freed, (std::vector<Pair>{{kNodes, 1}, {kNodes + 8, 1}, {kNodes + 16, 1}}));
  EXPECT_EQ(ReadU32(kList), 0u);
}

TEST_F(ItemListsTest, DestroyingAnEmptyListOnlyEmptiesTheHead) {
  PlantU32(kList, 0);
  DestroyItemList(List());
  EXPECT_EQ(ReadU32(kList), 0u);
  EXPECT_TRUE(freed.empty());
  EXPECT_TRUE(deleted.empty());
}

// For items that must outlive the list: the nodes go back and the head is cleared, but no delete
// entry is called.
TEST_F(ItemListsTest, FreeingTheNodesLeavesTheItems) {
  const uint32_t a = Item(0, 1), b = Item(1, 2);
  Append(a);
  Append(b);
  FreeItemNodes(List());
  EXPECT_TRUE(deleted.empty());
  EXPECT_EQ(freed, (std::vector<Pair>{{kNodes, 1}, {kNodes + 8, 1}}));
  EXPECT_EQ(ReadU32(kList), 0u);
  EXPECT_EQ(ReadU32(a + 4), 1u);  // the items as they were
  EXPECT_EQ(ReadU32(b), kTable);
}

TEST_F(ItemListsTest, InitialisingEmptiesTheHeadAndTheExitEntryDestroys) {
  // The head holds a value that is no node. Initialising must overwrite it without following or
  // freeing it, unlike destroying, which walks the list.
  PlantU32(kList, 0x12345678);
  InitItemList(List());
  EXPECT_EQ(ReadU32(kList), 0u);
  EXPECT_TRUE(freed.empty());
  const uint32_t a = Item(0, 5);
  Append(a);
  DestroyItemListAtExit(List());
  EXPECT_EQ(deleted, (std::vector<Pair>{{a, 1}}));
  EXPECT_EQ(ReadU32(kList), 0u);
}

TEST_F(ItemListsTest, TheMeshEmittersNamesReachTheSameList) {
  const uint32_t a = Item(0, 4);
  AppendToPointerList(List(), a);
  EXPECT_EQ(FindItemByKey(List(), 4), a);
  EXPECT_EQ(FindInPointerList(List(), 4), a);
  DestroyPointerList(List());
  EXPECT_EQ(deleted, (std::vector<Pair>{{a, 1}}));
}

TEST_F(ItemListsTest, TheGlobalListsLieAtTheirAddresses) {
  // The two heads are neighbours, 4 bytes apart, so each list has just one word of state there.
  EXPECT_EQ(kRenderParameterItems.address(), 0x82B3C278u);
  EXPECT_EQ(kSpareItemList.address(), 0x82B3C27Cu);
}

}  // namespace
}  // namespace tavo::resource::mesh::test
