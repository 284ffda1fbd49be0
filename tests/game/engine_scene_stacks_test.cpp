// The world transform stack and the view transform stack: their limits, what they publish, and
// walks deeper than the world stack.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "engine_scene_fixture.h"

namespace tavo::engine::scene::test {
namespace {

using transform::test::TransformOperand;

// Tests that compose with this expect the other operand back unchanged, so an expected value can
// be written down directly.
const TransformValue kIdentity =
    MakeTransform(1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1, 1});

// Each test starts at depth 1 with the identity base in slot 0 and its address published. The
// slots hold addresses of transforms, not copies.
class SceneWorldStack : public SceneTest {
 protected:
  // The order matters: init puts the base's address in slot 0, the base is then overwritten with a
  // transform that is not the identity, and the reset has to repair it. Without the overwrite, an
  // identity left by init would hide a reset that writes nothing.
  void SetUp() override {
    SceneTest::SetUp();
    kInitTransformStack();
    base_ = ReadU32(kStackSlots);
    PlantTransform(base_, TransformOperand(5));  // made the identity by the reset
    kResetTransformStack();
  }
  uint32_t Depth() const { return ReadU32(kStackDepth); }
  // Compares addresses, not contents. Both words have to name the same transform after every
  // successful push, and neither may move on a refused one.
  void ExpectPublished(uint32_t transform) const {
    EXPECT_EQ(ReadU32(kStackTopCopy), transform);
    EXPECT_EQ(ReadU32(kCurrentScene), transform);
  }
  uint32_t base_ = 0;
};

TEST_F(SceneWorldStack, InitAndResetLeaveTheIdentityBaseAtDepthOne) {
  EXPECT_EQ(base_, kHeap);  // NewTransform's block
  EXPECT_EQ(Depth(), 1u);
  EXPECT_TRUE(SameTransform(ReadTransform(base_), kIdentity));
  ExpectPublished(base_);
  kClearTransformStack();
  EXPECT_EQ(Depth(), 0u);
  ExpectPublished(base_);  // nothing published
}

TEST_F(SceneWorldStack, PushesAreRefusedAtFiftyAndPopsAtZero) {
  // Distinct made-up addresses, one for each depth, so the word published after a pop shows which
  // slot it came from.
  constexpr uint32_t kPointer = 0x82350000;
  // A push at depth d fills slot d, so these 48 pushes fill slots 1 to 48 and leave the depth at
  // 49.
  for (uint32_t depth = 1; depth < 49; ++depth)
    ASSERT_EQ(kPushTransformPointer(TransformPtr(kPointer + depth)), 1u);
  // The top is kPointer + 48 at this point, so publishing base_ shows that this push takes slot 0
  // and does not repeat the top.
  EXPECT_EQ(kPushTransformStack(), 1u);  // depth 49 to 50: the base again
  EXPECT_EQ(Depth(), 50u);
  ExpectPublished(base_);
  EXPECT_EQ(ReadU32(kStackSlots + 4 * 49), base_);
  // 208 bytes: the word before the slots, the 50 slots and the word after them. A refused push
  // that wrote before checking the limit would change the last word.
  const std::vector<uint8_t> slots = ReadBytes(kStackSlots - 4, 4 * 51 + 4);
  EXPECT_EQ(kPushTransformStack(), 0u);
  EXPECT_EQ(kPushTransformPointer(TransformPtr(kPointer)), 0u);
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(0x822F6A90, kPointer), 0u);  // second entry
  EXPECT_EQ(Depth(), 50u);
  EXPECT_EQ(ReadBytes(kStackSlots - 4, 4 * 51 + 4), slots);
  ExpectPublished(base_);

  // Depth 50 to 49 makes slot 48 the top, which holds the pointer pushed at depth 48.
  EXPECT_EQ(kPopTransformStack(), 1u);
  ExpectPublished(kPointer + 48);
  while (Depth() > 1)
    ASSERT_EQ(kPopTransformStack(), 1u);
  ExpectPublished(base_);
  EXPECT_EQ(kPopTransformStack(), 1u);  // depth 1 to 0: the published word stays
  EXPECT_EQ(Depth(), 0u);
  ExpectPublished(base_);
  // A pop at depth 0 must not decrement, since the unsigned depth would wrap round to 0xFFFFFFFF.
  EXPECT_EQ(kPopTransformStack(), 0u);
  EXPECT_EQ(Depth(), 0u);
}

// The pop from depth 1 republishes the published word, not slot 0: after InitTransformStack
// has put a new base in slot 0 (publishing nothing) the published transform stays the old one.
TEST_F(SceneWorldStack, PoppingTheLastSlotKeepsThePublishedWordWhenSlotZeroChanged) {
  kInitTransformStack();
  const uint32_t new_base = ReadU32(kStackSlots);
  // The check after the pop can only tell the old published word from slot 0 if the two addresses
  // differ.
  ASSERT_NE(new_base, base_);
  ExpectPublished(base_);
  EXPECT_EQ(kPopTransformStack(), 1u);
  EXPECT_EQ(Depth(), 0u);
  ExpectPublished(base_);
}

TEST_F(SceneWorldStack, TheSecondPushEntryPushesToo) {
  // Calls the entry by its guest address. It has to behave as kPushTransformPointer does,
  // including the refusal at depth 50 tested above.
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(0x822F6A90, 0x82350010), 1u);
  EXPECT_EQ(Depth(), 2u);
  ExpectPublished(0x82350010);
}

TEST_F(SceneWorldStack, ARefusedNodePushStillRecomputesAndStamps) {
  const uint32_t node = NewNode();
  PlantTransform(Local(node), TransformOperand(2));
  PlantU32(kStamp, 4);
  // 49 pushes of the base fill the stack and keep the identity published, so the node's global
  // must come out equal to its local.
  for (uint32_t depth = 1; depth < 50; ++depth)
    ASSERT_EQ(kPushTransformStack(), 1u);
  // The 0 speaks of the push alone: the global and the stamp are brought up to date all the same,
  // and a caller must not pop after it.
  EXPECT_EQ(kPushNodeTransform(N(node)), 0u);
  EXPECT_EQ(NodeStamp(node), 4);
  EXPECT_TRUE(SameTransform(ReadTransform(Global(node)), TransformOperand(2)));
  EXPECT_EQ(Depth(), 50u);
  ExpectPublished(base_);
}

TEST_F(SceneWorldStack, PushNodeOnAPinnedNodeOnlyPushes) {
  const uint32_t node = NewNode();
  PlantTransform(Local(node), TransformOperand(2));
  const uint32_t source = Allocate(84);
  // The source differs from the local transform, so a recomputed global would show up as operand 2
  // instead of 6.
  PlantTransform(source, TransformOperand(6));
  kPinNodeGlobalTransform(N(node), TransformPtr(source));
  EXPECT_EQ(kPushNodeTransform(N(node)), 1u);
  EXPECT_TRUE(SameTransform(ReadTransform(Global(node)), TransformOperand(6)));
  EXPECT_EQ(NodeStamp(node), -1);
  ExpectPublished(Global(node));
}

// A chain deeper than the stack: the refused pushes are not popped, so the walk ends at the
// depth it began with, and the nodes below the refusals are still computed from their parents.
TEST_F(SceneWorldStack, AnUpdateDeeperThanTheStackStaysBalancedAndCorrect) {
  // The walk begins at depth 2, which leaves room for 48 pushes, so a chain of 70 is sure to meet
  // refusals.
  constexpr int kChain = 70;
  std::vector<uint32_t> chain;
  for (int i = 0; i < kChain; ++i) {
    chain.push_back(NewNode());
    // Each y offset is different, so leaving out or repeating one ancestor changes the sum. Node 3
    // ends at x = 4 and y = 0 + 1 + 2 + 3 = 6.
    PlantTransform(Local(chain.back()), MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1},
                                                      {1, static_cast<float>(i), 0}, {1, 1, 1, 1}));
    if (i > 0) kLinkNodeAsLastChild(N(chain[static_cast<size_t>(i) - 1]), N(chain.back()));
  }
  // Its local transform stays as NewNode leaves it, and the expected global is the root's own
  // translation (1, 0, 0). A level left over from the deep chain would give another parent.
  const uint32_t sibling = NewNode();  // after the deep chain, under the root
  kLinkNodeAsLastChild(N(chain[0]), N(sibling));
  PlantU32(kStamp, 3);
  ASSERT_EQ(kPushTransformStack(), 1u);  // begin at depth 2

  kUpdateSubtreeTransforms(N(chain[0]));

  EXPECT_EQ(Depth(), 2u);
  ExpectPublished(base_);
  for (int i = 0; i < kChain; ++i) {
    // The product of neighbouring integers is even, so the integer division loses nothing, and the
    // largest sum, 2415 for i = 69, is exact as a float.
    const float y = static_cast<float>(i * (i + 1) / 2);  // 0 + 1 + ... + i, exact
    EXPECT_TRUE(SameTransform(ReadTransform(Global(chain[static_cast<size_t>(i)])),
                              MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1},
                                            {static_cast<float>(i + 1), y, 0}, {1, 1, 1, 1})))
        << "depth " << i;
    EXPECT_EQ(NodeStamp(chain[static_cast<size_t>(i)]), 3);
  }
  // The root's sibling-level child is computed from the root, not from a popped level.
  EXPECT_TRUE(
      SameTransform(ReadTransform(Global(sibling)),
                    MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}, {1, 1, 1, 1})));
}

// ---- The view transform stack ------------------------------------------------------------------

class SceneViewStack : public SceneTest {
 protected:
  static constexpr uint32_t kView = 0x82360000;
  static constexpr uint32_t kCell = 0x82360100;
  static constexpr uint32_t kCamera = 0x82360200;

  void SetUp() override {
    SceneTest::SetUp();
    // The reset reaches the camera through two pointers: the word at view + 104 names a cell, the
    // cell names the camera, and the transform starts 4 bytes into it.
    PlantU32(kView + 104, kCell);
    PlantU32(kCell, kCamera);
    PlantTransform(kCamera + 4, TransformOperand(5));
    PlantU32(kCamera + 4 + 8, 0x7FC00001);  // a NaN payload, copied as it is
  }
  uint32_t Count() const { return ReadU32(kViewCount); }
  // Unlike the world stack, this one stores whole transforms of 84 bytes by value, so the current
  // view is an address inside this array.
  static uint32_t Entry(uint32_t i) { return kViewEntries + 84 * i; }
};

TEST_F(SceneViewStack, ResetCopiesTheCameraTransformBitForBit) {
  EXPECT_EQ(kResetViewTransformStack(kView), 1u);
  // Raw bytes are compared because a NaN is unequal to itself as a float, and its payload must
  // survive too.
  EXPECT_EQ(ReadBytes(Entry(0), 84), ReadBytes(kCamera + 4, 84));
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(ReadU32(kCurrentView), Entry(0));
}

TEST_F(SceneViewStack, PushesComposeWithTheLevelBelowOrTheBase) {
  kResetViewTransformStack(kView);
  const uint32_t t = Allocate(84);
  PlantTransform(t, TransformOperand(2));
  EXPECT_EQ(kPushViewTransform(TransformPtr(t)), 1u);
  EXPECT_EQ(Count(), 2u);
  EXPECT_EQ(ReadU32(kCurrentView), Entry(1));
  const uint32_t identity = Allocate(84);
  PlantTransform(identity, kIdentity);
  // The level below already holds a composed transform. Composing the identity with that level
  // instead of entry 0 would give entry 1 again, not the camera transform.
  EXPECT_EQ(kPushViewTransformFromBase(TransformPtr(identity)), 1u);
  EXPECT_EQ(Count(), 3u);
  // base composed with the identity: the camera transform again, whatever lies below
  const uint32_t expected = Allocate(84);
  transform::kMultiplyTransforms(TransformPtr(expected), TransformPtr(kCamera + 4),
                                 TransformPtr(identity));
  EXPECT_EQ(ReadBytes(Entry(2), 84), ReadBytes(expected, 84));
  EXPECT_TRUE(SameTransform(ReadTransform(Entry(2)), ReadTransform(kCamera + 4)));

  EXPECT_EQ(kPopViewTransform(), 1u);
  EXPECT_EQ(ReadU32(kCurrentView), Entry(1));
  EXPECT_EQ(kGetCurrentViewTransform(), Entry(1));
  EXPECT_EQ(vdk::guest::Call<uint32_t()>(0x822F7B50), Entry(1));
  // Setting the current view redirects the published address only; the count stays at 2 and no
  // entry is pushed.
  kSetCurrentViewTransform(TransformPtr(t));
  EXPECT_EQ(kGetCurrentViewTransform(), t);
  EXPECT_EQ(Count(), 2u);
}

TEST_F(SceneViewStack, NodeLocalPushUsesTheNodesLocalTransform) {
  kResetViewTransformStack(kView);
  const uint32_t node = NewNode();
  PlantTransform(Local(node), TransformOperand(2));
  EXPECT_EQ(kPushNodeLocalOnViewStack(N(node)), 1u);
  const uint32_t expected = Allocate(84);
  // The order of the operands is part of the rule: the level below comes first, the node's local
  // transform second.
  transform::kMultiplyTransforms(TransformPtr(expected), TransformPtr(Entry(0)),
                                 TransformPtr(Local(node)));
  EXPECT_EQ(ReadBytes(Entry(1), 84), ReadBytes(expected, 84));
}

TEST_F(SceneViewStack, PushesAreRefusedOnAnEmptyOrFullStack) {
  const uint32_t t = Allocate(84);
  PlantTransform(t, TransformOperand(2));
  // A marker address, so that a refused push or pop that still publishes something is noticed.
  PlantU32(kCurrentView, 0x82370000);
  EXPECT_EQ(kPushViewTransform(TransformPtr(t)), 0u);  // never reset
  EXPECT_EQ(kPushViewTransformFromBase(TransformPtr(t)), 0u);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(ReadU32(kCurrentView), 0x82370000u);
  EXPECT_EQ(kPopViewTransform(), 0u);

  kResetViewTransformStack(kView);
  for (uint32_t count = 1; count < 50; ++count)
    ASSERT_EQ(kPushViewTransform(TransformPtr(t)), 1u);
  EXPECT_EQ(Count(), 50u);
  // Entry 50 would be the first one past the array; its bytes must outlast both refused pushes.
  const std::vector<uint8_t> past_the_end = ReadBytes(Entry(50), 84);
  EXPECT_EQ(kPushViewTransform(TransformPtr(t)), 0u);
  EXPECT_EQ(kPushViewTransformFromBase(TransformPtr(t)), 0u);
  EXPECT_EQ(Count(), 50u);
  EXPECT_EQ(ReadU32(kCurrentView), Entry(49));
  EXPECT_EQ(ReadBytes(Entry(50), 84), past_the_end);
}

TEST_F(SceneViewStack, PoppingTheBaseIsAnAssertionAndLeavesCurrentAtTheBase) {
  kResetViewTransformStack(kView);
  EXPECT_EQ(TrapLines(), 0);
  // Popping the last entry still succeeds, with one trap line, whereas popping an empty stack
  // returns 0.
  EXPECT_EQ(kPopViewTransform(), 1u);
  EXPECT_EQ(TrapLines(), 1);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(ReadU32(kCurrentView), Entry(0));
  const uint32_t t = Allocate(84);
  // Current still names entry 0 here, but the count decides whether there is a level to compose
  // with.
  EXPECT_EQ(kPushViewTransform(TransformPtr(t)), 0u);
}

TEST_F(SceneViewStack, ACountPastTheEntriesNamesNoEntryBeyondThem) {
  kResetViewTransformStack(kView);
  // The pop lowers the count to 199, which would name entry 198. The address is held at the last
  // real entry, 49, instead.
  PlantU32(kViewCount, 200);
  const uint32_t t = Allocate(84);
  EXPECT_EQ(kPushViewTransform(TransformPtr(t)), 0u);
  EXPECT_EQ(kPopViewTransform(), 1u);
  EXPECT_EQ(Count(), 199u);
  EXPECT_EQ(ReadU32(kCurrentView), Entry(49));
}

TEST_F(SceneWorldStack, ADepthPastTheSlotsNamesNoSlotBeyondThem) {
  // Depth 69 would make slot 68 the top, beyond the 50 slots. Here the published word is kept,
  // where the view stack falls back to its last entry.
  PlantU32(kStackDepth, 70);
  EXPECT_EQ(kPushTransformStack(), 0u);
  EXPECT_EQ(kPopTransformStack(), 1u);
  EXPECT_EQ(Depth(), 69u);
  ExpectPublished(base_);  // the word already published
}

}  // namespace
}  // namespace tavo::engine::scene::test
