// The animation node pool (an exhausted pool hands its spare node to every requester), the
// per-frame vector scratch and copy queue (bounded by their areas), and the module's hooks.
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace animation = motion::animation;

constexpr uint32_t kNodes = 0x82400000;       // 1025 nodes of 128 bytes
constexpr uint32_t kTransforms = 0x82440000;  // 1025 transforms of 84 bytes
constexpr uint32_t kSpare = kNodes + 1024 * 128;
constexpr uint32_t kTransformPoolWord = 0x82885770;
constexpr uint32_t kUseCount = 0x82885774;
constexpr uint32_t kSearchStart = 0x82885778;
constexpr uint32_t kNodePoolWord = 0x8288577C;
constexpr uint32_t kInUse = 0x82885780;
constexpr uint32_t kStatisticsWord = 0x82BF7248;

uint32_t Node(uint32_t i) {
  return kNodes + 128 * i;
}

class NodePoolTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantU32(kNodePoolWord, kNodes);
    PlantU32(kTransformPoolWord, kTransforms);
  }
};

TEST_F(NodePoolTest, PoolsAreAllocatedThroughTheEngineAndTheScene) {
  std::vector<std::pair<uint32_t, uint32_t>> allocations;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610, [&](uint32_t size, uint32_t second) {
    allocations.push_back({size, second});
    return 0x82450000u;
  });
  std::vector<int32_t> created;
  RegisterDouble<uint32_t(int32_t)>(0x822F7920, [&](int32_t count) {
    created.push_back(count);
    return 0x82460000u;
  });
  PlantU32(kStatisticsWord, 77);
  animation::kAllocAnimationTransformPool();
  animation::kAllocAnimationNodePool();
  EXPECT_EQ(allocations, (std::vector<std::pair<uint32_t, uint32_t>>{{86100, 0}}));
  EXPECT_EQ(created, std::vector<int32_t>{1025});
  EXPECT_EQ(ReadU32(kTransformPoolWord), 0x82450000u);
  EXPECT_EQ(ReadU32(kNodePoolWord), 0x82460000u);
  EXPECT_EQ(ReadU32(kStatisticsWord), 0u);
}

TEST_F(NodePoolTest, TransformResetTouchesExactly1025TransformsAndLinkingGivesEachNodeItsOwn) {
  std::vector<uint32_t> reset;
  RegisterDouble<void(uint32_t)>(0x8221BF90, [&](uint32_t t) { reset.push_back(t); });
  PlantU32(Node(3) + 28, 0x82999000);  // a parent to clear
  PlantU32(kUseCount, 40);
  PlantU32(kSearchStart, 9);
  PlantU16(kInUse + 2 * 3, 1);
  animation::kResetAnimationPools();
  ASSERT_EQ(reset.size(), 1025u);
  EXPECT_EQ(reset.front(), kTransforms);
  EXPECT_EQ(reset.back(), kTransforms + 84 * 1024);
  for (uint32_t i : {0u, 3u, 1024u}) {
    EXPECT_EQ(ReadU32(Node(i) + 32), kTransforms + 84 * i) << i;
    EXPECT_EQ(ReadU32(Node(i) + 28), 0u) << i;
  }
  EXPECT_EQ(ReadU32(kUseCount), 0u);
  EXPECT_EQ(ReadU32(kSearchStart), 0u);
  EXPECT_EQ(ReadU16(kInUse + 2 * 3), 1u);  // the marks stay
}

TEST_F(NodePoolTest, The1024thRequestAndEveryLaterOneGetTheSpareNode) {
  std::set<uint32_t> distinct;
  for (int i = 0; i < 1023; ++i) distinct.insert(animation::kAllocAnimationSceneNode());
  EXPECT_EQ(distinct.size(), 1023u);
  EXPECT_EQ(distinct.count(kSpare), 0u);
  EXPECT_EQ(animation::kAllocAnimationSceneNode(), kSpare);
  EXPECT_EQ(animation::kAllocAnimationSceneNode(), kSpare);
  EXPECT_EQ(ReadU32(kUseCount), 1025u);
  // Freeing the spare lowers the count and changes no mark, nor the halfword after the table
  // (where a spare's mark would lie).
  PlantU16(kInUse + 2048, 0x7777);
  const std::vector<uint8_t> marks = ReadBytes(kInUse, 2050);
  animation::kFreeAnimationSceneNode(kSpare);
  EXPECT_EQ(ReadU32(kUseCount), 1024u);
  EXPECT_EQ(ReadBytes(kInUse, 2050), marks);
}

TEST_F(NodePoolTest, FreeingAnAddressThatIsNoPoolNodeChangesNoMark) {
  for (uint32_t i = 0; i < 1024; ++i) PlantU16(kInUse + 2 * i, 1);
  PlantU16(kInUse + 2048, 0x7777);
  PlantU32(kUseCount, 20);
  const std::vector<uint8_t> marks = ReadBytes(kInUse, 2050);
  for (const uint32_t address : {kNodes - 128, Node(3) + 4, kSpare + 128, 0u}) {
    animation::kFreeAnimationSceneNode(address);
  }
  EXPECT_EQ(ReadBytes(kInUse, 2050), marks);
  EXPECT_EQ(ReadU32(kUseCount), 16u);
  animation::kFreeAnimationSceneNode(Node(1023));
  EXPECT_EQ(ReadU16(kInUse + 2 * 1023), 0u);
}

TEST_F(NodePoolTest, TheSearchGoesForwardFromItsStartAndWraps) {
  PlantU32(kUseCount, 10);
  PlantU32(kSearchStart, 7);
  animation::kFreeAnimationSceneNode(Node(5));
  EXPECT_EQ(animation::kAllocAnimationSceneNode(), Node(7));
  EXPECT_EQ(ReadU16(kInUse + 2 * 7), 1u);
  EXPECT_EQ(ReadU32(kSearchStart), 7u);
  // Nodes 1020 .. 1023 taken: the search from 1020 wraps to 0.
  for (uint32_t i = 1020; i < 1024; ++i) PlantU16(kInUse + 2 * i, 1);
  PlantU32(kSearchStart, 1020);
  EXPECT_EQ(animation::kAllocAnimationSceneNode(), Node(0));
}

TEST_F(NodePoolTest, EveryMarkSetWithALowCountGivesTheSpareInsteadOfSearchingForEver) {
  // A level reset clears the use count but not the marks.
  for (uint32_t i = 0; i < 1024; ++i) PlantU16(kInUse + 2 * i, 1);
  PlantU32(kUseCount, 0);
  PlantU32(kSearchStart, 5000);  // out of range: read as 0
  EXPECT_EQ(animation::kAllocAnimationSceneNode(), kSpare);
}

TEST_F(NodePoolTest, AHandedOutNodeIsDetachedAndReinitialised) {
  const uint32_t parent = 0x82480000;
  const uint32_t before = 0x82480100;
  const uint32_t node = Node(0);
  PlantU32(parent + 8, before);  // first child
  PlantU32(parent + 12, node);   // last child
  PlantU32(parent + 16, 2);
  PlantU32(before + 20, node);
  PlantU32(before + 28, parent);
  PlantU32(node + 24, before);
  PlantU32(node + 28, parent);
  PlantU32(node + 0, 2);
  PlantU32(node + 4, 0x82490000);
  PlantU32(node + 44, 5);
  PlantU32(node + 48, 0x21);
  PlantU32(node + 8, 0x824A0000);  // its children stay
  EXPECT_EQ(animation::kAllocAnimationSceneNode(), node);
  EXPECT_EQ(ReadU32(node + 0), 1u);
  EXPECT_EQ(ReadU32(node + 4), 0u);
  EXPECT_EQ(ReadU32(node + 44), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(node + 48), 0u);
  EXPECT_EQ(ReadU32(node + 20), 0u);
  EXPECT_EQ(ReadU32(node + 24), 0u);
  EXPECT_EQ(ReadU32(node + 28), 0u);
  EXPECT_EQ(ReadU32(node + 8), 0x824A0000u);
  EXPECT_EQ(ReadU32(parent + 16), 1u);
  EXPECT_EQ(ReadU32(parent + 12), before);
  EXPECT_EQ(ReadU32(before + 20), 0u);
}

TEST_F(NodePoolTest, AppendingAChildMakesItTheLastAndReturnsTheCount) {
  const uint32_t parent = 0x82480000;
  const uint32_t first = Node(1);
  const uint32_t child = Node(2);
  EXPECT_EQ(animation::kAppendChildSceneNode(parent, first), 1);
  EXPECT_EQ(animation::kAppendChildSceneNode(parent, child), 2);
  EXPECT_EQ(ReadU32(parent + 8), first);
  EXPECT_EQ(ReadU32(parent + 12), child);
  EXPECT_EQ(ReadU32(first + 20), child);
  EXPECT_EQ(ReadU32(child + 24), first);
  EXPECT_EQ(ReadU32(child + 28), parent);
  EXPECT_EQ(ReadU32(child + 20), 0u);
  // Appending the first child again moves it behind the other: it is unlinked first, so the
  // count stays.
  EXPECT_EQ(animation::kAppendChildSceneNode(parent, first), 2);
  EXPECT_EQ(ReadU32(parent + 8), child);
  EXPECT_EQ(ReadU32(parent + 12), first);
  EXPECT_EQ(ReadU32(child + 24), 0u);
  EXPECT_EQ(ReadU32(child + 20), first);
  EXPECT_EQ(ReadU32(first + 24), child);
  EXPECT_EQ(ReadU32(first + 20), 0u);
}

// The spare node shared by a channel and its parent channel, or a bank naming a channel its own
// ancestor, would hang a node under itself or its descendant: it stays where it is.
TEST_F(NodePoolTest, ANodeIsNeverHungUnderItselfOrItsDescendant) {
  const uint32_t root = 0x82480000;
  const uint32_t a = Node(1);
  const uint32_t b = Node(2);
  EXPECT_EQ(animation::kAppendChildSceneNode(root, a), 1);
  EXPECT_EQ(animation::kAppendChildSceneNode(a, b), 1);
  EXPECT_EQ(animation::kAppendChildSceneNode(kSpare, kSpare), 0);
  EXPECT_EQ(ReadU32(kSpare + 28), 0u);
  EXPECT_EQ(ReadU32(kSpare + 8), 0u);
  EXPECT_EQ(animation::kAppendChildSceneNode(b, a), 0);  // a is b's parent
  EXPECT_EQ(animation::kAppendChildSceneNode(b, root), 0);  // and root its grandparent
  EXPECT_EQ(ReadU32(a + 28), root);
  EXPECT_EQ(ReadU32(root + 16), 1u);
  EXPECT_EQ(ReadU32(b + 8), 0u);
  // A parent chain that loops already takes no child.
  PlantU32(Node(5) + 28, Node(6));
  PlantU32(Node(6) + 28, Node(5));
  EXPECT_EQ(animation::kAppendChildSceneNode(Node(5), Node(7)), 0);
  EXPECT_EQ(ReadU32(Node(7) + 28), 0u);
}

// ---- Per-frame scratch

constexpr uint32_t kVectorCount = 0x82885F94;
constexpr uint32_t kQueueCount = 0x82885F90;
constexpr uint32_t kScratch = 0x82BD6DA0;
constexpr uint32_t kQueue = 0x82876340;
constexpr uint32_t kCells = 0x82480000;

class FrameScratchTest : public NodePoolTest {
 protected:
  // A reference leads to its record in three loads: word(word(word(reference) + 12)).
  void PlantReference(uint32_t reference, uint32_t record) {
    PlantU32(reference, 0x824C0000);
    PlantU32(0x824C0000 + 12, 0x824C0100);
    PlantU32(0x824C0100, record);
  }
};

TEST_F(FrameScratchTest, ReservationsFollowEachOtherFromTheScratchStart) {
  PlantU32(kVectorCount, 99);
  PlantU32(kQueueCount, 7);
  animation::kResetAnimationFrameScratch();
  EXPECT_EQ(ReadU32(kQueueCount), 0u);
  animation::kReserveFrameVectors(4, kCells, kCells + 4, 1);
  EXPECT_EQ(ReadU32(kCells), 0x82BD6DA0u);
  EXPECT_EQ(ReadU32(kCells + 4), 0x82BD6DD0u);
  EXPECT_EQ(ReadU32(kVectorCount), 8u);
  PlantU32(kCells + 12, 0x12345678);
  animation::kReserveFrameVectors(1, kCells + 8, kCells + 12, 0);
  EXPECT_EQ(ReadU32(kCells + 8), 0x82BD6E00u);
  EXPECT_EQ(ReadU32(kCells + 12), 0x12345678u);  // no second half asked for
  EXPECT_EQ(ReadU32(kVectorCount), 9u);
}

TEST_F(FrameScratchTest, AReservationPastTheScratchIsDropped) {
  PlantU32(kVectorCount, 8190);
  animation::kReserveFrameVectors(2, kCells, kCells + 4, 1);  // 4 more do not fit
  EXPECT_EQ(ReadU32(kCells), 0u);
  EXPECT_EQ(ReadU32(kCells + 4), 0u);
  EXPECT_EQ(ReadU32(kVectorCount), 8190u);
  animation::kReserveFrameVectors(0xFFFFFFFF, kCells, kCells + 4, 1);  // a count that wraps
  EXPECT_EQ(ReadU32(kVectorCount), 8190u);
  animation::kReserveFrameVectors(2, kCells, kCells + 4, 0);
  EXPECT_EQ(ReadU32(kCells), kScratch + 12 * 8190);
  EXPECT_EQ(ReadU32(kVectorCount), 8192u);
}


// Record R: +0 and +4 its reserved vectors, +196 the reference of Z, whose +0 and +4 are the
// sources.
TEST_F(FrameScratchTest, VectorsAreCopiedIntoTheReservedScratchOnly) {
  const uint32_t r = 0x824B0000;
  const uint32_t z = 0x824B1000;
  PlantU32(r + 0, kScratch + 24);
  PlantU32(r + 4, kScratch + 96);
  PlantU32(r + 196, 0x824B2000);
  PlantReference(0x824B2000, z);
  PlantU32(z + 0, 0x824B3000);
  PlantU32(z + 4, 0x824B4000);
  for (uint32_t k = 0; k < 6; ++k) {
    PlantU32(0x824B3000 + 4 * k, 0x100 + k);
    PlantU32(0x824B4000 + 4 * k, 0x200 + k);
  }
  animation::kCopyFrameVectors(r, 2, 1);
  EXPECT_EQ(ReadU32(kScratch + 24), 0x100u);
  EXPECT_EQ(ReadU32(kScratch + 44), 0x105u);
  EXPECT_EQ(ReadU32(kScratch + 48), 0u);
  EXPECT_EQ(ReadU32(kScratch + 96), 0x200u);
  EXPECT_EQ(ReadU32(kScratch + 116), 0x205u);
  // A destination outside the scratch (a dropped reservation, or a forged one) is not written.
  PlantU32(r + 0, 0);
  PlantU32(r + 4, kScratch + 12 * 8191);  // two vectors would run past the end
  animation::kCopyFrameVectors(r, 2, 1);
  EXPECT_EQ(ReadU32(kScratch + 12 * 8191), 0u);
}

TEST_F(FrameScratchTest, TheQueueCopiesItsFieldsAndStoresEachValue) {
  const uint32_t target = 0x824D0000;
  const uint32_t source = 0x824D1000;
  const uint32_t cell = 0x824D2000;
  PlantU32(source + 60, 0xAAAA0001);
  PlantU16(source + 64, 0xBB02);
  PlantU32(source + 80, 0xCCCC0003);
  PlantU32(kQueue + 192, cell);
  PlantU32(kQueue + 196, 0x824D3000);  // A
  PlantReference(0x824D3000, target);
  PlantU32(kQueue + 228, 0x824D4000);  // B
  PlantU32(0x824D4000, source);
  PlantU32(kQueueCount, 1);
  animation::kApplyFrameCopyQueueShort();
  EXPECT_EQ(ReadU32(target + 60), 0xAAAA0001u);
  EXPECT_EQ(ReadU16(target + 64), 0xBB02u);
  EXPECT_EQ(ReadU32(target + 80), 0u);
  EXPECT_EQ(ReadU32(cell), 0x824D3000u);
  animation::kEndObjectPoseDraw();  // the scene walk's name of the full form
  EXPECT_EQ(ReadU32(target + 80), 0xCCCC0003u);
}

TEST_F(FrameScratchTest, AQueueCountPastTheAreaIsReadAsItsCapacity) {
  const uint32_t last = kQueue + 244 * 255;
  const uint32_t past = kQueue + 244 * 256;  // the pool words begin here
  PlantU32(last + 192, 0x824D2000);
  PlantU32(last + 196, 0x824E0000);  // a reference leading nowhere (its word is 0)
  PlantU32(past + 192, 0x824D2004);
  PlantU32(past + 196, 0x824E0004);
  PlantU32(kQueueCount, 0xFFFFFFFF);
  animation::kApplyFrameCopyQueue();
  EXPECT_EQ(ReadU32(0x824D2000), 0x824E0000u);
  EXPECT_EQ(ReadU32(0x824D2004), 0u);
}

// ---- Hooks

constexpr uint32_t kHookA = 0x82837210;
constexpr uint32_t kHookB = 0x82837298;
constexpr uint32_t kRoutineA = 0x82100020;
constexpr uint32_t kRoutineB = 0x82100040;

class AnimationHooksTest : public NodePoolTest {
 protected:
  void SetUp() override {
    NodePoolTest::SetUp();
    RegisterDouble<void()>(kRoutineA, [this] { calls_.push_back("A"); });
    RegisterDouble<void()>(kRoutineB, [this] { calls_.push_back("B"); });
  }
  std::vector<std::string> calls_;
};

TEST_F(AnimationHooksTest, EachHookWithAClearFlagRunsOnce) {
  PlantU32(kHookA + 12, kRoutineA);
  PlantU32(kHookB + 12, kRoutineB);
  animation::kRunAnimationHooks();
  EXPECT_EQ(calls_, (std::vector<std::string>{"A", "B"}));
  PlantU32(kHookA + 4, 1);
  PlantU32(kHookB + 4, 1);
  animation::kRunAnimationHooks();
  EXPECT_EQ(calls_.size(), 2u);
}

TEST_F(AnimationHooksTest, AClearFirstFlagNamingTheRunnerItselfDoesNotRecurse) {
  PlantU32(kHookA + 12, 0x821183C8);
  PlantU32(kHookB + 12, kRoutineB);
  animation::kRunAnimationHooks();
  EXPECT_EQ(calls_, std::vector<std::string>{"B"});
}

TEST_F(AnimationHooksTest, StartUpBuildsThePoolsAndRunsTheStartHook) {
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610,
                                               [](uint32_t, uint32_t) { return kTransforms; });
  RegisterDouble<uint32_t(int32_t)>(0x822F7920, [](int32_t) { return kNodes; });
  PlantU32(0x82CDDF00, 12);  // the peak count
  PlantU32(kUseCount, 3);
  PlantU32(kHookA + 12, kRoutineA);
  animation::kStartAnimationLayer();  // the boot's first step of the layer
  EXPECT_EQ(ReadU32(Node(1024) + 32), kTransforms + 84 * 1024);
  EXPECT_EQ(ReadU32(kTransforms), 1u);  // identity kind
  EXPECT_EQ(ReadU32(0x82CDDF00), 0u);
  EXPECT_EQ(ReadU32(kUseCount), 0u);
  EXPECT_EQ(calls_, std::vector<std::string>{"A"});
  PlantU16(kInUse + 2 * 1023, 1);
  animation::kSetUpAnimationTables();  // the boot's later step
  EXPECT_EQ(ReadU16(kInUse + 2 * 1023), 0u);
}

TEST_F(AnimationHooksTest, TheEmptyRoutinesDoNothingAtEitherAddress) {
  const std::vector<uint8_t> before = ReadBytes(kHookA, 16);
  animation::kAnimationHookNoOpA(0x82480000);
  animation::kNotifyAnimationLayerObject(0x82480000);
  EXPECT_EQ(ReadBytes(kHookA, 16), before);
  EXPECT_TRUE(calls_.empty());
}

// ---- Each routine by its address and by its other name

TEST_F(NodePoolTest, OtherNamesReachTheSameEntries) {
  static_assert(animation::kAllocAnimationNode.kAddress == 0x82119238);
  static_assert(animation::kCreateGlyphNode.kAddress == 0x82119238);
  static_assert(animation::kFreeAnimationNode.kAddress == 0x82119370);
  static_assert(animation::kAppendChildNode.kAddress == 0x821188D0);
  static_assert(animation::kInitAnimationNodePool.kAddress == 0x82118310);
  static_assert(animation::kAllocNodeTransforms.kAddress == 0x821182D8);
  static_assert(animation::kCreatePoolNodes.kAddress == 0x82118368);
  static_assert(animation::kResetNodeTransforms.kAddress == 0x82118298);
  static_assert(animation::kEndObjectPoseDraw.kAddress == 0x82118668);
  static_assert(animation::kNotifyAnimationLayerObject.kAddress == 0x82118490);
  const uint32_t by_address = vdk::guest::Call<uint32_t()>(0x82119238);
  animation::kFreeAnimationNode(by_address);
  EXPECT_EQ(animation::kAllocAnimationNode(), by_address);  // the same node comes back
  EXPECT_EQ(by_address, Node(0));
}

}  // namespace
}  // namespace tavo::test
