// Review cases of the registries, holders, small members and teardown: the keyed name lookup from
// a C string over a table of named values, and hostile records fed to the walks.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/serialisation/registries/handler_registries.h"
#include "online/serialisation/registries/named_registrations.h"
#include "online/shared_objects/classes/class_member_lookups.h"
#include "online/shared_objects/registry/named_tree_node.h"
#include "online/shared_objects/registry/object_registry_notices.h"
#include "online/shared_objects/classes/small_class_operations.h"

namespace {

namespace col = tavo::online::collections;
namespace cr = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

// A table of named values: the names map (key -> PooledBuffer by value), the values map (key ->
// ByteArray by value), the table's lock object.
constexpr uint32_t kTable = 0x82640000;
constexpr uint32_t kNameBytes = 0x82640100;
constexpr uint32_t kValueBytes = 0x82640200;
constexpr uint32_t kElement = 0x82640300;
constexpr uint32_t kOut = 0x82640400;  // a ByteArray
constexpr uint32_t kText = 0x82640500;
// A region of its own whose last bytes are a text without a terminator (names 0x10 apart by key).
constexpr uint32_t kEdge = 0xE0100000;
constexpr uint32_t kEdgeSize = 0x1000;

class OnlineMembersReviewLookupTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_TRUE(col::ContainerTreeInit(kTable));
    ASSERT_TRUE(col::ContainerTreeInit(kTable + 8));
    cr::CriticalSectionObjectInit(kTable + 16, 0);
    cr::ByteArrayInit(kOut);
  }
  void TearDown() override {
    cr::ByteArrayDestroy(kOut);
    col::ContainerTreeDestroy(kTable);
    col::ContainerTreeDestroy(kTable + 8);
    cr::CriticalSectionRelease(kTable + 16);
    OnlineTest::TearDown();
  }
  // Enters `name` (as a buffer of `size` valid bytes, capacity 64) and `value` under `key`.
  void Enter(uint32_t key, const std::string& name, const std::vector<uint8_t>& value) {
    const uint32_t name_bytes = kNameBytes + 0x10 * (key % 16);
    const uint32_t value_bytes = kValueBytes + 0x10 * (key % 16);
    PlantBytes(name_bytes, std::vector<uint8_t>(name.begin(), name.end()));
    PlantBytes(value_bytes, value);
    const uint32_t name_words[] = {key, 0, 1, name_bytes, static_cast<uint32_t>(name.size()), 64};
    Insert(kTable, key, name_words);
    const auto end = value_bytes + static_cast<uint32_t>(value.size());
    const uint32_t value_words[] = {key, 0, 1, value_bytes, end, end};
    Insert(kTable + 8, key, value_words);
  }
  void Insert(uint32_t map, uint32_t key, const uint32_t (&words)[6]) {
    for (uint32_t k = 0; k < 6; ++k)
      PlantU32(kElement + 4 * k, words[k]);
    ASSERT_TRUE(col::ContainerTreeInsertUnique(
                    map, kElement, 24, [this, key](uint32_t e) { return key < ReadU32(e); },
                    [this, key](uint32_t e) { return ReadU32(e) < key; })
                    .inserted);
  }
  std::vector<uint8_t> Out() const {
    const uint32_t first = ReadU32(kOut + 8);
    return ReadBytes(first, ReadU32(kOut + 12) - first);
  }
};

TEST_F(OnlineMembersReviewLookupTest, TheCStringLookupFindsTheValueOfTheKeyWhenTheNameMatches) {
  Enter(7, "abc", {9, 8});
  Enter(9, "", {5});
  struct Case {
    uint32_t key;
    const char* text;  // nullptr: a null text
    bool found;
    std::vector<uint8_t> out;
  };
  const Case cases[] = {
      {7, "abd", false, {}},   // the name differs
      {7, "ab", false, {}},    // a shorter name
      {7, "abcd", false, {}},  // a longer name
      {8, "abc", false, {}},   // no such key
      {9, "x", false, {}},     // an empty name matches only the empty text
      {7, "abc", true, {9, 8}},
      {9, "", true, {5}},
      {9, nullptr, true, {5}},  // a null text is the empty name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " " + (c.text ? c.text : "(null)"));
    cr::ByteArrayDestroy(kOut);
    cr::ByteArrayInit(kOut);
    uint32_t text = 0;
    if (c.text != nullptr) {
      PlantString(kText, c.text);
      text = kText;
    }
    EXPECT_EQ(ser::CStringLookup(kTable, c.key, text, kOut), c.found);
    EXPECT_EQ(Out(), c.out);
  }
}

TEST_F(OnlineMembersReviewLookupTest, TheKeyedNameLookupIsTheTablesBufferLookup) {
  EXPECT_EQ(ser::KeyedNameLookup, &ser::ResultCacheLookup);
  EXPECT_EQ(ser::ResultCacheLookupText, &ser::CStringLookup);
}

TEST_F(OnlineMembersReviewLookupTest, ATextWithoutTerminatorEndsWhereGuestMemoryEnds) {
  Commit(kEdge, kEdgeSize);
  std::vector<uint8_t> fill(kEdgeSize, 'x');
  PlantBytes(kEdge, fill);
  const std::string tail = "nameless";
  PlantBytes(kEdge + kEdgeSize - tail.size(), std::vector<uint8_t>(tail.begin(), tail.end()));
  Enter(3, tail, {1});
  EXPECT_TRUE(ser::CStringLookup(kTable, 3, kEdge + kEdgeSize - tail.size(), kOut));
  EXPECT_EQ(Out(), (std::vector<uint8_t>{1}));
  // The whole region without a terminator is a name of its full length.
  EXPECT_FALSE(ser::CStringLookup(kTable, 3, kEdge, kOut));
  // A text that does not lie in guest memory is the empty name.
  EXPECT_FALSE(ser::CStringLookup(kTable, 3, kEdge + kEdgeSize, kOut));
}

// Hostile lists and trees planted at literal addresses: links that cycle, point outside guest
// memory or are null, under forged counts. Every walk ends, nothing is written outside the records
// and nothing planted is freed.
constexpr uint32_t kNowhere = 0xDEAD0000;  // no guest memory there
constexpr uint32_t kHead = 0x82650000;
constexpr uint32_t kNodeA = 0x82650040;
constexpr uint32_t kNodeB = 0x82650080;
constexpr uint32_t kRecord = 0x82650100;  // a registry, a locked list, a tree record
constexpr uint32_t kObservers = 0x826501C0;  // an empty observer list's head
constexpr uint32_t kTreeRoot = 0x82650200;

enum class Links { kCycle, kForeign, kNull, kSelf, kForeignNeighbours };

class OnlineMembersReviewHostileTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_FALSE(vdk::guest::HoldsBytes(kNowhere, 16));
  }
  // A list head {next, prev} at kHead with nodes A and B (elements of 16 bytes, their intrusive
  // counts 1) linked as `links` says, under a count of all ones.
  void PlantList(uint32_t list, Links links) {
    PlantU32(list, kHead);
    PlantU32(list + 4, 0xFFFFFFFF);
    PlantU32(kHead, kNodeA);
    PlantU32(kHead + 4, kNodeB);
    PlantU32(kNodeA + 4, kHead);
    PlantU32(kNodeB + 4, kNodeA);
    PlantU32(kNodeA + 8 + 12, 1);
    PlantU32(kNodeB + 8 + 12, 1);
    switch (links) {
      case Links::kCycle:  // the last node leads back to the first
        PlantU32(kNodeA, kNodeB);
        PlantU32(kNodeB, kNodeA);
        break;
      case Links::kForeign:
        PlantU32(kHead, kNowhere);
        PlantU32(kHead + 4, kNowhere);
        break;
      case Links::kNull:
        PlantU32(kHead, 0);
        PlantU32(kHead + 4, 0);
        break;
      case Links::kSelf:
        PlantU32(kNodeA, kNodeA);
        PlantU32(kHead + 4, kNodeA);
        PlantU32(kNodeA + 4, kNodeA);
        break;
      case Links::kForeignNeighbours:  // readable end nodes whose other links lead nowhere
        PlantU32(kNodeA, kNowhere);
        PlantU32(kNodeB, kHead);
        PlantU32(kNodeB + 4, kNowhere);
        PlantU32(kNodeA + 8 + 12, 0);  // empty: the purge would take it off
        PlantU32(kNodeB + 8 + 12, 0);
        break;
    }
  }
  // A tree record {head, count} at `tree`, the head at kHead, one node at kTreeRoot holding
  // {key 5, value 0} whose children are linked as `links` says, under a count of all ones.
  void PlantTree(uint32_t tree, Links links) {
    PlantU32(tree, kHead);
    PlantU32(tree + 4, 0xFFFFFFFF);
    const uint32_t child = links == Links::kForeign ? kNowhere
                           : links == Links::kNull  ? 0
                                                    : kTreeRoot;  // the node its own child
    PlantU32(kHead, kTreeRoot);
    PlantU32(kHead + 4, links == Links::kCycle ? kTreeRoot : child);
    PlantU32(kHead + 8, kTreeRoot);
    PlantU8(kHead + 12, 1);
    PlantU8(kHead + 13, 1);
    PlantU32(kTreeRoot, child);
    PlantU32(kTreeRoot + 4, links == Links::kCycle ? kTreeRoot : kHead);  // parent
    PlantU32(kTreeRoot + 8, child);
    PlantU8(kTreeRoot + 12, 1);
    PlantU8(kTreeRoot + 13, 0);
    PlantU32(kTreeRoot + 16, 5);
    PlantU32(kTreeRoot + 20, 0);
  }
  std::vector<uint8_t> Snapshot() const { return ReadBytes(kHead, 0x300); }
};

const Links kAllLinks[] = {Links::kCycle, Links::kForeign, Links::kNull, Links::kSelf,
                           Links::kForeignNeighbours};

TEST_F(OnlineMembersReviewHostileTest, TheRemovalStackPopEndsOnEveryDamagedStack) {
  for (const Links links : kAllLinks) {
    SCOPED_TRACE(static_cast<int>(links));
    PlantU32(kObservers, kObservers);
    PlantU32(kObservers + 4, kObservers);
    PlantU32(kRecord, kObservers);  // the observer list: empty
    PlantU32(kRecord + 4, 0);
    PlantList(kRecord + 16, links);
    PlantU8(kRecord + 24, 1);  // the stack switch on
    if (links != Links::kSelf) {
      // The stack's last node leads nowhere its neighbours agree on: nothing is taken off.
      const auto before = Snapshot();
      so::NotifyObjectAdded(kRecord, 0x1234);
      EXPECT_EQ(Snapshot(), before);
    }
  }
}

TEST_F(OnlineMembersReviewHostileTest, TheListWalksEndOnCyclesAndForeignLinks) {
  for (const Links links : kAllLinks) {
    SCOPED_TRACE(static_cast<int>(links));
    PlantList(kRecord, links);
    const auto before = Snapshot();
    so::PurgeEmptyEntries(kRecord);  // no element it may take off is empty: nothing is erased
    EXPECT_EQ(Snapshot(), before);
  }
  cr::CriticalSectionObjectInit(kRecord, 0);
  for (const Links links : {Links::kForeign, Links::kNull, Links::kForeignNeighbours}) {
    PlantList(kRecord + 20, links);
    EXPECT_EQ(so::LockedWordListPop(kRecord), 0u);
  }
  cr::CriticalSectionRelease(kRecord);
}

TEST_F(OnlineMembersReviewHostileTest, TheTreeSearchesEndOnCyclesAndForeignLinks) {
  for (const Links links : kAllLinks) {
    SCOPED_TRACE(static_cast<int>(links));
    PlantTree(kRecord, links);
    const auto before = Snapshot();
    EXPECT_EQ(ser::HandlerRegistryCall(kRecord, 5, 1, 2), 0u);  // the handler is null
    EXPECT_EQ(ser::HandlerRegistryCall(kRecord, 7, 1, 2), 0u);
    ser::HandlerRegistryNotify(kRecord, 3, 1);
    EXPECT_FALSE(ser::OwningMapEraseAndDelete(kRecord, 9));
    EXPECT_FALSE(so::EraseKeyCountOne(kRecord, 9));
    EXPECT_FALSE(so::RemoveById(kRecord, 9));
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(OnlineMembersReviewHostileTest, AnOwnerOutsideGuestMemoryIsNotReached) {
  PlantU32(kRecord, 0);
  for (const uint32_t owner : {kNowhere, 0u, 0xFFFFFFF8u}) {
    PlantU32(kRecord + 4, owner);
    ser::OwnerRegistryNotify(kRecord, 1, 2);
  }
}

class OnlineMembersReviewRegistryTest : public OnlineTest {};

TEST_F(OnlineMembersReviewRegistryTest, TheExitStepEmptiesTheRegistryAndLeavesItUsable) {
  constexpr uint32_t kNames = 0x82660000;
  constexpr uint32_t kObjects = 0x82660100;
  PlantString(kNames, "first");
  PlantString(kNames + 0x10, "second");
  ser::ConstructNamedRegistration(kObjects, kNames);
  ser::ConstructNamedRegistration(kObjects + 0x10, kNames + 0x10);
  const uint32_t map = ser::GetNameRegistry();
  ASSERT_NE(map, 0u);
  EXPECT_EQ(ReadU32(map + 4), 2u);
  ser::DestroyNameRegistry();
  EXPECT_EQ(ser::GetNameRegistry(), map);
  EXPECT_EQ(ReadU32(map + 4), 0u);
  // A registration made afterwards is found; the earlier ones, whose entries went, only free
  // their names.
  ser::ConstructNamedRegistration(kObjects + 0x20, kNames);
  EXPECT_EQ(ReadU32(map + 4), 1u);
  ser::DestroyNamedRegistration(kObjects + 0x10);
  EXPECT_EQ(ReadU32(map + 4), 1u);
  ser::DestroyNamedRegistration(kObjects);  // same name: the later entry goes (by name)
  EXPECT_EQ(ReadU32(map + 4), 0u);
  ser::DestroyNamedRegistration(kObjects + 0x20);
}

class OnlineMembersReviewRegistryNoticeTest : public OnlineTest {
 protected:
  static constexpr uint32_t kRegistry = 0x82670000;  // observers +0, stack +16, switch +24
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_TRUE(col::ContainerListInit(kRegistry));
    ASSERT_TRUE(col::ContainerListInit(kRegistry + 16));
  }
  void TearDown() override {
    so::ObjectRegistryDestroy(kRegistry);
    OnlineTest::TearDown();
  }
  uint32_t StackCount() const { return ReadU32(kRegistry + 20); }
};

TEST_F(OnlineMembersReviewRegistryNoticeTest, AnAdditionTakesAnEntryOffOnlyWithTheSwitchOn) {
  PlantU8(kRegistry + 24, 0);
  so::PushRemovedObject(kRegistry, 0xC);
  so::NotifyObjectAdded(kRegistry, 0xC);
  EXPECT_EQ(StackCount(), 1u);  // the switch off: the pushed entry stays
  so::NotifyObjectRemoved(kRegistry, 0xD);
  EXPECT_EQ(StackCount(), 1u);
  PlantU8(kRegistry + 24, 1);
  so::NotifyObjectAdded(kRegistry, 0xE);
  EXPECT_EQ(StackCount(), 0u);
}

// The triple-map teardown over maps whose links were damaged after they were built: a node made
// its own child, a count forged to all ones. The teardown ends and gives no node back twice (the
// heap checks see no bad release); nodes cut off by the damage are left where they are.
class OnlineMembersReviewTeardownTest : public OnlineTest {
 protected:
  static constexpr uint32_t kRecord = 0x82680000;  // maps +0, +8, +16, the owned block +24
  static constexpr uint32_t kWords = 0x82680100;
  void Insert(uint32_t map, uint32_t key) {
    PlantU32(kWords, key);
    PlantU32(kWords + 4, 0);  // no object: nothing to delete
    ASSERT_TRUE(col::ContainerTreeInsertUnique(
                    map, kWords, 8, [this, key](uint32_t e) { return key < ReadU32(e); },
                    [this, key](uint32_t e) { return ReadU32(e) < key; })
                    .inserted);
  }
};

TEST_F(OnlineMembersReviewTeardownTest, ATripleMapWithADamagedMapIsTornDownWithoutAHang) {
  for (uint32_t map = 0; map < 3; ++map) ASSERT_TRUE(col::ContainerTreeInit(kRecord + 8 * map));
  PlantU32(kRecord + 24, 0);
  for (uint32_t key = 1; key <= 5; ++key) Insert(kRecord, key);
  Insert(kRecord + 16, 9);
  // Map 1: its root's left child becomes the root itself, its count all ones. Map 3: its one
  // node's right link names the node.
  const uint32_t head = ReadU32(kRecord);
  const uint32_t root = ReadU32(head + 4);
  PlantU32(root, root);
  PlantU32(kRecord + 4, 0xFFFFFFFF);
  const uint32_t only = ReadU32(ReadU32(kRecord + 16) + 4);
  PlantU32(only + 8, only);
  ser::OwningTripleMapDestroy(kRecord);
  for (uint32_t map = 0; map < 3; ++map) EXPECT_EQ(ReadU32(kRecord + 8 * map), 0u);
  EXPECT_EQ(ReadU32(kRecord + 24), 0u);
}

TEST_F(OnlineMembersReviewHostileTest, ATreeNodeRefusesAChildThatIsNoReadableNode) {
  constexpr uint32_t kName = 0x82650300;
  constexpr uint32_t kNode = 0x82650340;
  PlantU32(kName, 0);
  so::NamedTreeNodeInit(kNode, kName);
  for (const uint32_t child : {0u, kNowhere, 0xFFFFFFF0u}) {
    EXPECT_FALSE(so::NamedTreeNodeAddChild(kNode, child));
    EXPECT_EQ(ReadU32(kNode + 28), 0u);  // no child listed
  }
  so::NamedTreeNodeDestroy(kNode);
}

}  // namespace
