// Key-value lists: header {+0 first, +4 last, +8 count}, 16-byte nodes {+0 next, +4 previous,
// +8 owning header, +12 u16 key, +14 u16 value} in ascending key order, on the second engine
// channel; and the blend-slot model of a key.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine_objects_services_fixture.h"

namespace tavo::engine::objects::test {
namespace {

// Drives the key-value list functions through a cell that holds the list's address, and checks
// order, links, allocations and releases. The wrappers read the cell anew on each call, so a test
// has to zero the cell and call Ensure before it sets, removes or finds a key. Nearly all checks
// of list contents go through Entries, which also verifies the back links, the owner words and the
// header.
class KeyValueLists : public ObjectServicesTest {
 protected:
  static constexpr uint32_t kCell = 0x82300000;

  void Ensure() { vdk::guest::Call<void(uint32_t)>(0x82130D48, kCell); }
  void Set(uint32_t key, uint32_t value) {
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(0x82130EA0, ReadU32(kCell), key, value);
  }
  void Remove(uint32_t key) {
    vdk::guest::Call<void(uint32_t, uint32_t)>(0x821310B8, ReadU32(kCell), key);
  }
  int32_t Find(uint32_t key) {
    return vdk::guest::Call<int32_t(uint32_t, uint32_t)>(0x82131190, ReadU32(kCell), key);
  }
  // (key, value) pairs by the links, checked backwards and against the header.
  std::vector<std::pair<uint16_t, uint16_t>> Entries() {
    // A failed structural check is reported here without ending the walk, and the limit of 50
    // entries stops a list that links back on itself.
    const uint32_t list = ReadU32(kCell);
    std::vector<std::pair<uint16_t, uint16_t>> entries;
    uint32_t previous = 0;
    for (uint32_t node = ReadU32(list); node != 0 && entries.size() < 50; node = ReadU32(node)) {
      EXPECT_EQ(ReadU32(node + 4), previous);
      EXPECT_EQ(ReadU32(node + 8), list);
      entries.push_back({ReadU16(node + 12), ReadU16(node + 14)});
      previous = node;
    }
    // After the loop previous is the last node, or 0 for an empty list, so one check covers both
    // cases of the header's last word.
    EXPECT_EQ(ReadU32(list + 4), previous);
    EXPECT_EQ(ReadU32(list + 8), entries.size());
    return entries;
  }
};

TEST_F(KeyValueLists, EnsureMakesOneEmptyListOnTheSecondChannel) {
  // Ensure creates a list only when the cell holds 0, so the cell has to be cleared first.
  PlantU32(kCell, 0);
  Ensure();
  const uint32_t list = ReadU32(kCell);
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{12, 1}}));
  EXPECT_EQ(ReadU32(list), 0u);
  EXPECT_EQ(ReadU32(list + 4), 0u);
  EXPECT_EQ(ReadU32(list + 8), 0u);
  Set(5, 50);
  Ensure();  // already there: untouched
  EXPECT_EQ(ReadU32(kCell), list);
  EXPECT_EQ(Entries(), (std::vector<std::pair<uint16_t, uint16_t>>{{5, 50}}));
}

TEST_F(KeyValueLists, SetKeepsKeysInOrderAndReplacesValues) {
  PlantU32(kCell, 0);
  Ensure();
  // The order of the keys tries each place: 30 into the empty list, 10 at the front, 20 between,
  // 40 at the end, 10 again as a replacement, 5 at a new front. The value 0x1FFFF keeps only its
  // low 16 bits, 0xFFFF.
  for (auto [key, value] : std::vector<std::pair<uint32_t, uint32_t>>{
           {30, 3}, {10, 1}, {20, 2}, {40, 4}, {10, 0x1FFFF}, {5, 7}})
    Set(key, value);
  EXPECT_EQ(Entries(), (std::vector<std::pair<uint16_t, uint16_t>>{
                           {5, 7}, {10, 0xFFFF}, {20, 2}, {30, 3}, {40, 4}}));
  EXPECT_EQ(allocations_.size(), 6u);  // the header and five nodes
  for (size_t k = 1; k < allocations_.size(); ++k)
    EXPECT_EQ(allocations_[k], (Allocation{16, 1}));

  EXPECT_EQ(Find(20), 2);
  // A stored 0xFFFF comes back as 65535, not sign-extended, so here it can be told from the -1 of
  // a missing key.
  EXPECT_EQ(Find(10), 0xFFFF);
  EXPECT_EQ(Find(25), -1);  // between two keys
  EXPECT_EQ(Find(50), -1);
  // A null list counts as one without the key.
  EXPECT_EQ(vdk::guest::Call<int32_t(uint32_t, uint32_t)>(0x82131190, 0, 20), -1);
}

TEST_F(KeyValueLists, RemoveFreesTheNode) {
  PlantU32(kCell, 0);
  Ensure();
  for (uint32_t key : {1u, 2u, 3u})
    Set(key, key * 10);
  // Three reads: the cell gives the header, the header the first node, and that node's link the
  // second, key 2.
  const uint32_t middle = ReadU32(ReadU32(ReadU32(kCell)));
  Remove(2);
  EXPECT_EQ(Entries(), (std::vector<std::pair<uint16_t, uint16_t>>{{1, 10}, {3, 30}}));
  EXPECT_EQ(releases_, (std::vector<Release>{{middle, 1}}));
  // Both links and the owner word of the removed node are cleared as well.
  EXPECT_EQ(ReadU32(middle), 0u);
  EXPECT_EQ(ReadU32(middle + 4), 0u);
  EXPECT_EQ(ReadU32(middle + 8), 0u);
  Remove(7);  // absent: nothing
  EXPECT_EQ(releases_.size(), 1u);
  // Taking out the first and then the last node covers both ends. Entries also confirms that the
  // header is back to zero first, last and count.
  Remove(1);
  Remove(3);
  EXPECT_TRUE(Entries().empty());
}

TEST_F(KeyValueLists, FreeListFreesEveryNodeThenTheHeader) {
  PlantU32(kCell, 0);
  vdk::guest::Call<void(uint32_t)>(0x82130DA8, kCell);  // no list: nothing
  EXPECT_TRUE(releases_.empty());
  Ensure();
  const uint32_t list = ReadU32(kCell);
  for (uint32_t key : {9u, 4u, 6u})
    Set(key, key);
  // The addresses are collected before the list is freed. They run in key order 4, 6, 9, not in
  // the order of insertion, and the releases must follow that order with the header last.
  std::vector<uint32_t> nodes;
  for (uint32_t node = ReadU32(list); node != 0; node = ReadU32(node))
    nodes.push_back(node);
  vdk::guest::Call<void(uint32_t)>(0x82130DA8, kCell);
  EXPECT_EQ(releases_,
            (std::vector<Release>{{nodes[0], 1}, {nodes[1], 1}, {nodes[2], 1}, {list, 1}}));
  EXPECT_EQ(ReadU32(kCell), 0u);
}

TEST_F(KeyValueLists, FreeListStopsAtTheEndWhenTheCountRunsPastIt) {
  PlantU32(kCell, 0);
  Ensure();
  const uint32_t list = ReadU32(kCell);
  Set(1, 1);
  // The count claims five nodes where one exists. The two releases are that node and the header,
  // so the walk ends at the null link.
  PlantU32(list + 8, 5);
  vdk::guest::Call<void(uint32_t)>(0x82130DA8, kCell);
  EXPECT_EQ(releases_.size(), 2u);
  EXPECT_EQ(ReadU32(kCell), 0u);
}

TEST_F(KeyValueLists, NewNodeAndFreeNode) {
  const uint32_t node = vdk::guest::Call<uint32_t()>(0x82130CE0);
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{16, 1}}));
  EXPECT_EQ(ReadU32(node), 0u);
  vdk::guest::Call<void(uint32_t)>(0x82130D18, node);
  EXPECT_EQ(releases_, (std::vector<Release>{{node, 1}}));
}

TEST_F(KeyValueLists, BlendModelOfAKey) {
  std::vector<uint32_t> slots;
  // The slot is logged by its low 16 bits but added whole to the returned address, so stray upper
  // bits would show in the result: slot 12 gives 0x8270000C.
  RegisterDouble<uint32_t(uint32_t)>(0x82238DA8, [&](uint32_t slot) {
    slots.push_back(slot & 0xFFFF);
    return 0x82700000u + slot;
  });
  PlantU32(kCell, 0);
  Ensure();
  Set(3, 12);
  Set(4, 0xFFFF);  // a value of -1 reads as absent
  using Fn = uint32_t(uint32_t, uint32_t);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x821311D8, ReadU32(kCell), 3), 0x8270000Cu);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x821311D8, ReadU32(kCell), 4), 0u);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x821311D8, ReadU32(kCell), 5), 0u);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x821311D8, 0, 3), 0u);
  // Only key 3 reached the slot lookup. The value 0xFFFF, the missing key and the null list were
  // all turned away before it.
  EXPECT_EQ(slots, std::vector<uint32_t>{12});
}

}  // namespace
}  // namespace tavo::engine::objects::test
