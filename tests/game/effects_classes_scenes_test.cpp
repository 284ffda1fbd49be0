// Joined scenes of the effect kinds, the instance table and the effect object heap with every
// function of the effect subsystems real: every kind created, stepped and drawn by the per-frame
// pass until it ends, the instance table, behaviour table and heap at their limits together, and
// the heap's moving mode showing an address kept across an allocation.
#include <cstdint>
#include <string>
#include <vector>

#include "effects_scenes_fixture.h"

namespace effects_scenes_test {
namespace {

constexpr uint32_t kInstances = 0x82C08FC0;
constexpr uint32_t kInstanceSize = 208;
constexpr uint32_t kKindDrawnFlags = 0x82C19140;

uint32_t InstanceAt(uint32_t index) {
  return kInstances + index * kInstanceSize;
}

class EffectsClassesScenesTest : public EffectsScenesFixture {
 protected:
  // Every live instance was drawn in the last pass, and its kind's drawn flag set.
  void ExpectAllDrawn(const std::string& where) {
    for (uint32_t i = 0; i < InstanceCount() && i < 300; ++i) {
      EXPECT_EQ(ReadU32(InstanceAt(i) + 0x2C), 1u) << where << " instance " << i;
      EXPECT_EQ(ReadU8(kKindDrawnFlags + ReadU32(InstanceAt(i) + 4)), 1u) << where;
    }
  }
};

struct KindCase {
  uint32_t kind;
  // Frames the instance lives on its own (0: it lives until killed by class).
  uint32_t frames;
};

// Kinds 1 to 19, element count 8. The sprite (1, made with no width, so its first shrink marks
// it), the single frame (3) and kinds 10 to 18 are marked by their first frame (still drawn in
// it) and removed at the start of the second frame's update pass. The spark bursts (4, 5) fade
// their sparks by the fade rate (300 per second, 1/30 s a frame) from 255: the 26th frame's fade
// leaves none alive and the 27th pass removes them. The fountains, flutter, swarm and ballistic
// cloud keep emitting or moving until they are killed.
constexpr KindCase kKindCases[] = {
    {1, 2},  {2, 0},  {3, 2},  {4, 27}, {5, 27}, {6, 0},  {7, 0},  {8, 0},  {9, 0},  {10, 2},
    {11, 2}, {12, 2}, {13, 2}, {14, 2}, {15, 2}, {16, 2}, {17, 2}, {18, 2}, {19, 0},
};
constexpr uint32_t kKilledAfter = 60;

TEST_F(EffectsClassesScenesTest, EveryKindIsSteppedAndDrawnUntilItEndsAndFreesItsObject) {
  for (const KindCase& c : kKindCases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    const uint32_t blocks = BlockCount();
    ASSERT_EQ(InstanceCount(), 0u);
    ASSERT_EQ(CreateInstance(c.kind, 8), InstanceAt(0));
    ASSERT_EQ(InstanceCount(), 1u) << "accepted";
    CheckInvariants("after the set-up");
    const uint32_t limit = c.frames != 0 ? c.frames : kKilledAfter;
    uint32_t frames = 0;
    while (InstanceCount() != 0 && frames < limit) {
      RunFrame();
      ++frames;
      if (InstanceCount() != 0) ExpectAllDrawn("frame " + std::to_string(frames));
      if (HasFailure()) return;
    }
    if (c.frames != 0) {
      EXPECT_EQ(frames, c.frames);
    } else {
      EXPECT_EQ(InstanceCount(), 1u) << "lives until killed";
      classes::kEndEffectInstancesOfKind(c.kind);
      RunFrame();
    }
    EXPECT_EQ(InstanceCount(), 0u);
    EXPECT_EQ(BlockCount(), blocks) << "every heap object freed with its instance";
  }
}

// 300 instances of every kind together for several frames: the 301st refused, every live one
// drawn each pass, then all killed by class and their objects freed.
TEST_F(EffectsClassesScenesTest, ThreeHundredInstancesOfEveryKindRunTogether) {
  const uint32_t blocks = BlockCount();
  for (uint32_t n = 0; n < 1200 && InstanceCount() < 300; ++n)
    CreateInstance(1 + n % 19, 4);
  ASSERT_EQ(InstanceCount(), 300u);
  EXPECT_EQ(CreateInstance(2, 4), 0u);
  CheckInvariants("the full table");
  for (uint32_t f = 0; f < 6; ++f) {
    RunFrame();
    ExpectAllDrawn("frame " + std::to_string(f));
    if (HasFailure()) return;
  }
  for (uint32_t kind = 1; kind <= 19; ++kind)
    classes::kEndEffectInstancesOfKind(kind);
  RunFrame();
  EXPECT_EQ(InstanceCount(), 0u);
  EXPECT_EQ(BlockCount(), blocks);
}

// The moving mode shows an address kept across an allocation: a reader that resolved a
// fountain's element array, then created a spark burst (which allocates its own), reads poison
// through the old address; the handle resolved again gives the data. Without the mode the same
// stale read still sees the data, so the fault would go unseen.
TEST_F(EffectsClassesScenesTest, TheMovingModeTurnsAnAddressKeptAcrossAnAllocationIntoPoison) {
  for (const bool moving : {true, false}) {
    SCOPED_TRACE(moving ? "moving" : "still");
    classes::ScopedEffectHeapMoving mode{moving};
    const uint32_t first = CreateInstance(2, 8);
    ASSERT_EQ(InstanceCount(), 1u);
    const uint32_t handle = ReadU32(first + 0x70);
    ASSERT_NE(handle, 0u);
    const uint32_t kept = classes::kResolveEffectHandle(handle);
    PlantU32(kept, 0x0BADF00D);
    CreateInstance(4, 8);  // allocates the spark burst's array
    ASSERT_EQ(InstanceCount(), 2u);
    const uint32_t fresh = classes::kResolveEffectHandle(handle);
    EXPECT_EQ(ReadU32(fresh), 0x0BADF00Du);
    if (moving) {
      EXPECT_NE(fresh, kept);
      EXPECT_EQ(ReadU32(kept), classes::kEffectHeapPoison);
    } else {
      EXPECT_EQ(fresh, kept);
      EXPECT_EQ(ReadU32(kept), 0x0BADF00Du);
    }
    EXPECT_EQ(classes::CheckEffectHeap(), "");
    classes::kEndEffectInstancesOfKind(2);
    classes::kEndEffectInstancesOfKind(4);
    RunFrame();
    ASSERT_EQ(InstanceCount(), 0u);
  }
}

}  // namespace
}  // namespace effects_scenes_test
