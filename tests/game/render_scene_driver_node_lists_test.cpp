// The volumes' intrusive lists: nodes made and filled, unlinked, appended and prepended to a
// volume's members list, moved to its secondary members list, and reset.
//   VolumeListNode (16 bytes): +0 item, +4 next, +8 prev, +12 owner (the holding list header).
//   NodeList (12 bytes): +0 head, +4 tail, +8 count. Volume: members at +0, secondary members at
//   +24. A volume node is a scene node whose word +4 is the Volume.
//   Double: EngineAlloc 0x82189610.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/scene_driver/scene_driver_api.h"
#include "support/guest_test.h"

namespace tavo::render::scene_driver {
namespace {

constexpr uint32_t kVolumeNodeA = 0x82A10000;
constexpr uint32_t kVolumeNodeB = 0x82A10100;
constexpr uint32_t kVolumeA = 0x82A11000;
constexpr uint32_t kVolumeB = 0x82A12000;
constexpr uint32_t kNodes = 0x82A13000;  // node n at kNodes + 0x20 * n
constexpr uint32_t kMembers = 0;
constexpr uint32_t kSecondary = 24;

class NodeListTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantU32(kVolumeNodeA + 4, kVolumeA);
    PlantU32(kVolumeNodeB + 4, kVolumeB);
  }
  static uint32_t Node(int n) { return kNodes + 0x20 * static_cast<uint32_t>(n); }
  uint32_t Next(uint32_t node) const { return ReadU32(node + 4); }
  uint32_t Prev(uint32_t node) const { return ReadU32(node + 8); }
  uint32_t Owner(uint32_t node) const { return ReadU32(node + 12); }

  // The list's nodes from the head, checked against its tail, count and back links.
  std::vector<uint32_t> Walk(uint32_t list) const {
    std::vector<uint32_t> nodes;
    uint32_t prev = 0;
    for (uint32_t n = ReadU32(list); n != 0 && nodes.size() < 16; n = Next(n)) {
      EXPECT_EQ(Prev(n), prev);
      EXPECT_EQ(Owner(n), list);
      nodes.push_back(n);
      prev = n;
    }
    EXPECT_EQ(ReadU32(list + 4), prev) << "tail";
    EXPECT_EQ(ReadU32(list + 8), nodes.size()) << "count";
    return nodes;
  }
};

TEST_F(NodeListTest, NewNodesComeFromTheZeroFillingChannelWithClearedLinks) {
  for (const uint32_t entry : {0x82284CE8u, 0x82284D28u}) {
    std::vector<uint32_t> sizes, channels;
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610, [&](uint32_t size, uint32_t channel) {
      sizes.push_back(size);
      channels.push_back(channel);
      return Node(1);
    });
    PlantU32(Node(1), 0);
    for (uint32_t k = 4; k < 16; k += 4) PlantU32(Node(1) + k, 0xA5A5A5A5);
    EXPECT_EQ(vdk::guest::Call<uint32_t()>(entry), Node(1));
    EXPECT_EQ(sizes, std::vector<uint32_t>{16});
    EXPECT_EQ(channels, std::vector<uint32_t>{0});
    EXPECT_EQ(Next(Node(1)), 0u);
    EXPECT_EQ(Prev(Node(1)), 0u);
    EXPECT_EQ(Owner(Node(1)), 0u);
  }
}

TEST_F(NodeListTest, BothItemSettersStoreTheItemOnly) {
  for (const uint32_t entry : {0x82284D20u, 0x82284D60u}) {
    PlantU32(Node(0) + 4, 0x11);
    vdk::guest::Call<void(uint32_t, uint32_t)>(entry, Node(0), 0x82BEEF00);
    EXPECT_EQ(ReadU32(Node(0)), 0x82BEEF00u);
    EXPECT_EQ(Next(Node(0)), 0x11u);
  }
}

TEST_F(NodeListTest, AppendAndPrependBuildTheMembersListInOrder) {
  kLinkListNodeAtTail(kVolumeNodeA, Node(0));
  kLinkListNodeAtTail(kVolumeNodeA, Node(1));
  kLinkListNodeAtHead(kVolumeNodeA, Node(2));
  EXPECT_EQ(Walk(kVolumeA + kMembers), (std::vector<uint32_t>{Node(2), Node(0), Node(1)}));
  EXPECT_EQ(ReadU32(kVolumeA + kSecondary + 8), 0u);
}

TEST_F(NodeListTest, PrependToAnEmptyListMakesHeadAndTail) {
  kLinkListNodeAtHead(kVolumeNodeA, Node(0));
  EXPECT_EQ(Walk(kVolumeA), std::vector<uint32_t>{Node(0)});
}

TEST_F(NodeListTest, AppendingANodeAlreadyListedMovesItToTheTail) {
  for (int n = 0; n < 3; ++n) kLinkListNodeAtTail(kVolumeNodeA, Node(n));
  kLinkListNodeAtTail(kVolumeNodeA, Node(0));
  EXPECT_EQ(Walk(kVolumeA), (std::vector<uint32_t>{Node(1), Node(2), Node(0)}));
}

// Inserting a node into the list that holds it: unlinked first, so the count is unchanged and the
// node only moves.
TEST_F(NodeListTest, InsertingIntoTheHoldingListMovesTheNode) {
  enum Insert { kAtTail, kAtHead, kShared };
  struct Case {
    Insert insert;
    int count;  // nodes 0..count-1 in order before the insertion
    int moved;
    std::vector<int> after;
  };
  const std::vector<Case> cases = {
      {kAtTail, 1, 0, {0}},       {kAtTail, 3, 1, {0, 2, 1}}, {kAtTail, 3, 2, {0, 1, 2}},
      {kAtHead, 1, 0, {0}},       {kAtHead, 3, 2, {2, 0, 1}}, {kAtHead, 3, 1, {1, 0, 2}},
      {kAtHead, 3, 0, {0, 1, 2}}, {kShared, 3, 0, {1, 2, 0}}, {kShared, 2, 1, {0, 1}}};
  for (const Case& c : cases) {
    PlantBytes(kVolumeA, std::vector<uint8_t>(36, 0));
    for (int n = 0; n < 3; ++n) PlantBytes(Node(n), std::vector<uint8_t>(16, 0));
    const uint32_t list = kVolumeA + (c.insert == kShared ? kSecondary : kMembers);
    for (int n = 0; n < c.count; ++n) {
      if (c.insert == kShared) {
        kRelinkNodeToSharedList(kVolumeNodeA, Node(n));
      } else {
        kLinkListNodeAtTail(kVolumeNodeA, Node(n));
      }
    }
    if (c.insert == kAtTail) kLinkListNodeAtTail(kVolumeNodeA, Node(c.moved));
    if (c.insert == kAtHead) kLinkListNodeAtHead(kVolumeNodeA, Node(c.moved));
    if (c.insert == kShared) kRelinkNodeToSharedList(kVolumeNodeA, Node(c.moved));
    std::vector<uint32_t> want;
    for (int n : c.after) want.push_back(Node(n));
    EXPECT_EQ(Walk(list), want) << c.insert << " " << c.moved;
  }
}

// From a volume's secondary members list to another volume's members list and back.
TEST_F(NodeListTest, MovingBetweenTheTwoKindsOfListFixesBoth) {
  kRelinkNodeToSharedList(kVolumeNodeA, Node(0));
  kRelinkNodeToSharedList(kVolumeNodeA, Node(1));
  kLinkListNodeAtHead(kVolumeNodeB, Node(1));
  EXPECT_EQ(Walk(kVolumeA + kSecondary), std::vector<uint32_t>{Node(0)});
  EXPECT_EQ(Walk(kVolumeB + kMembers), std::vector<uint32_t>{Node(1)});
  kRelinkNodeToSharedList(kVolumeNodeA, Node(1));
  EXPECT_EQ(Walk(kVolumeA + kSecondary), (std::vector<uint32_t>{Node(0), Node(1)}));
  EXPECT_TRUE(Walk(kVolumeB + kMembers).empty());
  EXPECT_EQ(ReadU32(kVolumeB), 0u);
}

// Unlinking the head, a middle node, the tail and the only node, through both entries.
TEST_F(NodeListTest, UnlinkFixesNeighboursHeadTailAndCount) {
  struct Case {
    int removed;
    std::vector<int> left;
  };
  for (const uint32_t entry : {0x82285408u, 0x822851D0u}) {
    for (const Case& c : std::vector<Case>{{0, {1, 2}}, {1, {0, 2}}, {2, {0, 1}}}) {
      PlantBytes(kVolumeA, std::vector<uint8_t>(12, 0));
      for (int n = 0; n < 3; ++n) PlantBytes(Node(n), std::vector<uint8_t>(16, 0));
      for (int n = 0; n < 3; ++n) kLinkListNodeAtTail(kVolumeNodeA, Node(n));
      vdk::guest::Call<void(uint32_t)>(entry, Node(c.removed));
      std::vector<uint32_t> want;
      for (int n : c.left) want.push_back(Node(n));
      EXPECT_EQ(Walk(kVolumeA), want) << c.removed;
      EXPECT_EQ(Next(Node(c.removed)), 0u);
      EXPECT_EQ(Prev(Node(c.removed)), 0u);
      EXPECT_EQ(Owner(Node(c.removed)), 0u);
    }
  }
  PlantBytes(kVolumeA, std::vector<uint8_t>(12, 0));
  for (int n = 0; n < 3; ++n) PlantBytes(Node(n), std::vector<uint8_t>(16, 0));
  kLinkListNodeAtTail(kVolumeNodeA, Node(0));
  kUnlinkListNode(Node(0));
  EXPECT_TRUE(Walk(kVolumeA).empty());
  EXPECT_EQ(ReadU32(kVolumeA), 0u);
}

TEST_F(NodeListTest, UnlinkingANodeInNoListChangesNothing) {
  PlantU32(Node(0), 0x82BEEF00);
  kUnlinkListNode(Node(0));
  EXPECT_EQ(ReadU32(Node(0)), 0x82BEEF00u);
  EXPECT_EQ(Next(Node(0)) | Prev(Node(0)) | Owner(Node(0)), 0u);
}

TEST_F(NodeListTest, MovingANodeBetweenVolumesFixesBothLists) {
  kLinkListNodeAtTail(kVolumeNodeA, Node(0));
  kLinkListNodeAtTail(kVolumeNodeA, Node(1));
  kLinkListNodeAtTail(kVolumeNodeB, Node(2));
  kLinkListNodeAtHead(kVolumeNodeB, Node(0));
  EXPECT_EQ(Walk(kVolumeA), std::vector<uint32_t>{Node(1)});
  EXPECT_EQ(Walk(kVolumeB), (std::vector<uint32_t>{Node(0), Node(2)}));
}

TEST_F(NodeListTest, RelinkMovesTheNodeToTheSecondaryMembersList) {
  kLinkListNodeAtTail(kVolumeNodeA, Node(0));
  PlantU32(Node(0), 0x82BEEF00);
  kRelinkNodeToSharedList(kVolumeNodeB, Node(0));
  kRelinkNodeToSharedList(kVolumeNodeB, Node(1));
  EXPECT_TRUE(Walk(kVolumeA).empty());
  EXPECT_EQ(Walk(kVolumeB + kSecondary), (std::vector<uint32_t>{Node(0), Node(1)}));
  EXPECT_EQ(ReadU32(Node(0)), 0x82BEEF00u);
}

// Linking under a null volume node or one without a volume (a level's volume node whose volume
// was left out) takes the node out of the list that holds it and puts it in none.
TEST_F(NodeListTest, LinkingUnderANodeWithoutAVolumeOnlyTakesTheNodeOut) {
  constexpr uint32_t kBareNode = 0x82A10200;
  PlantU32(kBareNode + 4, 0);
  const struct {
    const char* name;
    void (*link)(uint32_t volume_node, uint32_t node);
  } entries[] = {
      {"at the tail", [](uint32_t v, uint32_t n) { kLinkListNodeAtTail(v, n); }},
      {"at the head", [](uint32_t v, uint32_t n) { kLinkListNodeAtHead(v, n); }},
      {"in the secondary list", [](uint32_t v, uint32_t n) { kRelinkNodeToSharedList(v, n); }},
  };
  for (const auto& e : entries) {
    for (const uint32_t volume_node : {kBareNode, 0u}) {
      SCOPED_TRACE(std::string(e.name) + (volume_node == 0 ? ", null node" : ", no volume"));
      kLinkListNodeAtTail(kVolumeNodeA, Node(0));
      kLinkListNodeAtTail(kVolumeNodeA, Node(1));
      e.link(volume_node, Node(0));
      EXPECT_EQ(Walk(kVolumeA), std::vector<uint32_t>{Node(1)});
      EXPECT_EQ(Owner(Node(0)), 0u);
      EXPECT_EQ(Next(Node(0)), 0u);
      EXPECT_EQ(Prev(Node(0)), 0u);
      kUnlinkListNodeB(Node(1));
    }
  }
}

TEST_F(NodeListTest, ResetOfAnUnlistedNodeClearsItsLinks) {
  PlantU32(Node(0) + 4, 0x11);
  PlantU32(Node(0) + 8, 0x22);
  ResetListNodeLinks(Node(0));
  EXPECT_EQ(Next(Node(0)) | Prev(Node(0)) | Owner(Node(0)), 0u);
  kLinkListNodeAtTail(kVolumeNodeA, Node(0));
  EXPECT_EQ(Walk(kVolumeA), std::vector<uint32_t>{Node(0)});
}

// A node a list still holds is taken out of it first: the list no longer reaches it.
TEST_F(NodeListTest, ResetOfAListedNodeTakesItOutOfItsList) {
  for (int n = 0; n < 3; ++n) kLinkListNodeAtTail(kVolumeNodeA, Node(n));
  ResetListNodeLinks(Node(1));
  EXPECT_EQ(Walk(kVolumeA), (std::vector<uint32_t>{Node(0), Node(2)}));
  EXPECT_EQ(Next(Node(1)) | Prev(Node(1)) | Owner(Node(1)), 0u);
}

}  // namespace
}  // namespace tavo::render::scene_driver
