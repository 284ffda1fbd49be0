// The spark burst (kinds 4 and 5): the set-up's array and draws, motion, fading, the shared draw
// routine's two element layouts, and hostile counts and handles.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

#include "effects/classes/kinds/spark_burst/spark_burst_api.h"
#include "effects_classes_fountain_fixture.h"

namespace {

using namespace tavo::test;
namespace classes = tavo::effects::classes;

constexpr uint32_t kSpark = 64;
constexpr uint32_t kFacing = 0x821D3DB8;

class EffectsClassesSparkBurstTest : public EffectsClassesFountainFixture {
 protected:
  void SetUp() override {
    EffectsClassesFountainFixture::SetUp();
    ClearInstance(4);
    PlantVector(kPosition, 1.0f, 2.0f, 3.0f);
    PlantVector(kDirection, 0.5f, -1.0f, 2.0f);
    PlantFloat(kFrameDelta, 0.5f);
  }

  // A burst of n sparks planted by hand (no set-up): handle, count and the array.
  uint32_t PlantBurst(uint32_t n) {
    const uint32_t handle = Alloc(n * kSpark);
    PlantU32(kInstance + 0x70, handle);
    PlantU32(kInstance + 0x74, n);
    return Resolve(handle);
  }
  void PlantSpark(uint32_t array, uint32_t i, float alpha, uint32_t flags = 0) {
    const uint32_t s = array + i * kSpark;
    PlantVector(s, 1.0f, 2.0f, 3.0f, 0.0f);
    PlantVector(s + 16, 2.0f, -4.0f, 6.0f, 0.0f);
    PlantFloat(s + 32, alpha);
    PlantU32(s + 36, flags);
  }
};

TEST_F(EffectsClassesSparkBurstTest, SetupThrowsEverySparkFromTheOriginWithSixDrawsEach) {
  moving_ = true;  // the array is found again after the allocation
  EXPECT_EQ(Setup(classes::kSetupSparkBurst, 4, 3), 1u);
  ASSERT_EQ(alloc_sizes_, std::vector<uint32_t>{3 * kSpark});
  EXPECT_EQ(Word(0x74), 3u);
  EXPECT_NE(Word(0x70), 0u);
  EXPECT_FALSE(Ended());
  EXPECT_EQ(Field(0x5C), 10.0f);
  EXPECT_EQ(Field(0x60), 2.0f);
  EXPECT_EQ(Field(0x64), 2.0f);
  EXPECT_EQ(Field(0x68), 2.0f);
  const uint32_t array = Data();
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t s = array + i * kSpark;
    rand_.Skip(3);
    const float vx = rand_.Draw(6.0f, -3.0f) + 0.5f;
    const float vy = rand_.Draw(6.0f, -3.0f) + -1.0f;
    const float vz = rand_.Draw(8.0f, -4.0f) + 2.0f;
    EXPECT_EQ(ReadFloat(s), 1.0f);
    EXPECT_EQ(ReadFloat(s + 4), 2.0f);
    EXPECT_EQ(ReadFloat(s + 8), 3.0f);
    EXPECT_EQ(ReadFloat(s + 16), vx) << i;
    EXPECT_EQ(ReadFloat(s + 20), vy) << i;
    EXPECT_EQ(ReadFloat(s + 24), vz) << i;
    EXPECT_EQ(ReadFloat(s + 32), 255.0f);
    EXPECT_EQ(ReadU32(s + 36), 0u);
    EXPECT_EQ(ReadU32(s + 48), 0u);  // the tail waits for the first motion step
  }
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

TEST_F(EffectsClassesSparkBurstTest, AFailedAllocationRefusesAndEndsTheInstance) {
  refuse_allocations_ = true;
  EXPECT_EQ(Setup(classes::kSetupSparkBurst, 4, 5), 0u);
  EXPECT_EQ(Word(0x70), 0u);
  EXPECT_EQ(Word(0x74), 0u);
  EXPECT_TRUE(Ended());
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());  // no draws
}

// Counts whose array would not fit the heap, including those whose size wraps in 32 bits, are
// refused as a failed allocation without asking the heap; the largest that fits is asked for.
TEST_F(EffectsClassesSparkBurstTest, CountsBeyondTheHeapAreRefusedBeforeTheyWrap) {
  struct Case {
    uint32_t count;
    bool asks_heap;
  };
  for (const Case c : {Case{0x04000000, false}, Case{0xFFFFFFFF, false}, Case{0x4000, false},
                       Case{0x3FFF, true}}) {
    ClearInstance(4);
    alloc_sizes_.clear();
    refuse_allocations_ = true;
    EXPECT_EQ(Setup(classes::kSetupSparkBurst, 4, c.count), 0u) << c.count;
    EXPECT_EQ(Word(0x74), 0u);
    EXPECT_TRUE(Ended());
    if (c.asks_heap) {
      EXPECT_EQ(alloc_sizes_, std::vector<uint32_t>{0xFFFC0});
    } else {
      EXPECT_TRUE(alloc_sizes_.empty()) << c.count;
    }
  }
}

TEST_F(EffectsClassesSparkBurstTest, AnEmptyBurstIsAcceptedAndEndsAtItsFirstFade) {
  EXPECT_EQ(Setup(classes::kSetupSparkBurst, 4, 0), 1u);
  EXPECT_EQ(alloc_sizes_, std::vector<uint32_t>{0});
  EXPECT_NE(Word(0x70), 0u);
  classes::kMoveSparkBurst(kInstance);
  EXPECT_FALSE(Ended());
  classes::kFadeSparkBurst(kInstance);
  EXPECT_TRUE(Ended());
}

TEST_F(EffectsClassesSparkBurstTest, MotionFallsAndLeavesTheTailOneStepBehind) {
  const uint32_t array = PlantBurst(2);
  PlantSpark(array, 0, 100.0f);
  PlantSpark(array, 1, 100.0f, 1);  // dead: not moved
  classes::kMoveSparkBurst(kInstance);
  // pull = 9.5 x 0.5; vz = 6 - 4.75 = 1.25; head = p + v dt; tail = p - v dt.
  const float head[3] = {2.0f, 0.0f, 3.625f};
  const float tail[3] = {0.0f, 4.0f, 2.375f};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(ReadFloat(array + 4 * k), head[k]) << k;
    EXPECT_EQ(ReadFloat(array + 48 + 4 * k), tail[k]) << k;
  }
  EXPECT_EQ(ReadFloat(array + 24), 1.25f);
  EXPECT_EQ(ReadFloat(array + kSpark + 24), 6.0f);
  EXPECT_EQ(ReadFloat(array + kSpark), 1.0f);
  EXPECT_EQ(ReadU32(array + kSpark + 48), 0u);
}

TEST_F(EffectsClassesSparkBurstTest, ATimeStepOfZeroPutsHeadAndTailOnThePosition) {
  PlantFloat(kFrameDelta, 0.0f);
  const uint32_t array = PlantBurst(1);
  PlantSpark(array, 0, 100.0f);
  classes::kMoveSparkBurst(kInstance);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(ReadFloat(array + 4 * k), 1.0f + k);
    EXPECT_EQ(ReadFloat(array + 48 + 4 * k), 1.0f + k);
  }
}

TEST_F(EffectsClassesSparkBurstTest, FadingKillsSparksBelowTheFloorAndEndsTheBurstWithTheLast) {
  // d = 10 x 0.5 = 5. A spark landing exactly on the floor (0) stays alive for the step.
  struct Case {
    float alpha;
    float after;
    uint32_t flags_after;
  };
  const Case cases[] = {{12.0f, 7.0f, 0}, {5.0f, 0.0f, 0}, {4.0f, 0.0f, 1}};
  for (const Case& c : cases) {
    ClearInstance(4);
    PlantFloat(kInstance + 0x5C, 10.0f);
    const uint32_t array = PlantBurst(1);
    PlantSpark(array, 0, c.alpha);
    classes::kFadeSparkBurst(kInstance);
    EXPECT_EQ(ReadFloat(array + 32), c.after) << c.alpha;
    EXPECT_EQ(ReadU32(array + 36), c.flags_after) << c.alpha;
    EXPECT_EQ(Ended(), c.flags_after == 1) << c.alpha;
  }
}

TEST_F(EffectsClassesSparkBurstTest, AFadeRateOfZeroNeverEndsTheBurst) {
  const uint32_t array = PlantBurst(2);
  PlantSpark(array, 0, 0.0f);
  PlantSpark(array, 1, 30.0f);
  for (int step = 0; step < 5; ++step)
    classes::kFadeSparkBurst(kInstance);
  EXPECT_FALSE(Ended());
  EXPECT_EQ(ReadFloat(array + 32), 0.0f);
  EXPECT_EQ(ReadFloat(array + kSpark + 32), 30.0f);
}

TEST_F(EffectsClassesSparkBurstTest,
       WithoutAHandleTheUpdatesEndTheInstanceAndWithAStaleOneDoNothing) {
  for (auto update : {+[](uint32_t r) { classes::kMoveSparkBurst(r); },
                      +[](uint32_t r) { classes::kFadeSparkBurst(r); }}) {
    ClearInstance(4);
    PlantU32(kInstance + 0x74, 9);
    update(kInstance);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Word(0x74), 0u);

    ClearInstance(4);
    PlantU32(kInstance + 0x70, 77);  // never issued
    PlantU32(kInstance + 0x74, 9);
    update(kInstance);
    EXPECT_FALSE(Ended());
    EXPECT_EQ(Word(0x74), 9u);
  }
}

// A count word larger than the array: the walks stop at the array's end and the object placed
// after it keeps its bytes.
TEST_F(EffectsClassesSparkBurstTest, AHostileCountNeverWalksPastTheArray) {
  const uint32_t array = PlantBurst(2);
  PlantSpark(array, 0, 100.0f);
  PlantSpark(array, 1, 100.0f);
  const uint32_t neighbour = Resolve(Alloc(256));
  for (uint32_t a = neighbour; a < neighbour + 256; a += 4)
    PlantU32(a, 0x11111111);
  PlantU32(kInstance + 0x74, 0xFFFFFFFF);
  PlantFloat(kInstance + 0x5C, 10.0f);
  classes::kMoveSparkBurst(kInstance);
  classes::kFadeSparkBurst(kInstance);
  classes::kDrawSparkBurst(kInstance);
  for (uint32_t a = neighbour; a < neighbour + 256; a += 4)
    ASSERT_EQ(ReadU32(a), 0x11111111u);
  EXPECT_EQ(ReadFloat(array + kSpark + 32), 95.0f);
  EXPECT_EQ(draws_.size(), 2u);
}

// Kinds 4 and 9 keep 64-byte sparks, which the quad routine (48-byte steps) cannot walk: each
// live spark goes to it as an array of one. Dead sparks are left out, as the routine would.
TEST_F(EffectsClassesSparkBurstTest, SixtyFourByteSparksAreDrawnOneByOne) {
  for (uint32_t kind : {4u, 9u}) {
    ClearInstance(kind, 0x82B00040);
    PlantFloat(kInstance + 0x60, 2.0f);
    PlantFloat(kInstance + 0x64, 3.0f);
    draws_.clear();
    const uint32_t array = PlantBurst(3);
    PlantSpark(array, 0, 10.0f);
    PlantSpark(array, 1, 10.0f, 1);
    PlantSpark(array, 2, 10.0f);
    classes::kDrawSparkBurst(kInstance);
    ASSERT_EQ(draws_.size(), 2u) << kind;
    const uint32_t expected_arrays[] = {array, array + 2 * kSpark};
    for (size_t n = 0; n < 2; ++n) {
      EXPECT_EQ(draws_[n].routine, kFacing);
      EXPECT_EQ(draws_[n].view, 0x82A00000u);
      EXPECT_EQ(draws_[n].array, expected_arrays[n]);
      EXPECT_EQ(draws_[n].count, 1u);
      EXPECT_EQ(draws_[n].material, 0x82B00040u);
      EXPECT_EQ(draws_[n].width, 2.0f);
      EXPECT_EQ(draws_[n].height, 3.0f);
    }
  }
}

// The weighted fountain (kind 6) keeps 48-byte particles: one call with the whole array.
TEST_F(EffectsClassesSparkBurstTest, FortyEightByteParticlesOfKindSixAreDrawnInOneCall) {
  ClearInstance(6, 0x82B00080);
  PlantFloat(kInstance + 0x60, 0.125f);
  PlantFloat(kInstance + 0x64, 0.125f);
  const uint32_t handle = Alloc(5 * 48);
  PlantU32(kInstance + 0x70, handle);
  PlantU32(kInstance + 0x74, 5);
  classes::kDrawSparkBurst(kInstance);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].routine, kFacing);
  EXPECT_EQ(draws_[0].array, Resolve(handle));
  EXPECT_EQ(draws_[0].count, 5u);
  EXPECT_EQ(draws_[0].material, 0x82B00080u);
  EXPECT_EQ(draws_[0].width, 0.125f);
  // A count beyond the array is cut to it (240 bytes: the block holds 5 particles).
  draws_.clear();
  PlantU32(kInstance + 0x74, 1000);
  classes::kDrawSparkBurst(kInstance);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].count, 5u);
}

TEST_F(EffectsClassesSparkBurstTest, NoHandleOrAStaleHandleDrawsNothingAndKeepsTheInstance) {
  classes::kDrawSparkBurst(kInstance);
  PlantU32(kInstance + 0x70, 42);
  PlantU32(kInstance + 0x74, 3);
  classes::kDrawSparkBurst(kInstance);
  EXPECT_TRUE(draws_.empty());
  EXPECT_FALSE(Ended());
}

// A whole burst through its life: set-up, then motion and fading each frame until the instance
// ends (alpha 255, d = 10 x 0.5 per frame: 0 after 51 frames, below it after 52).
TEST_F(EffectsClassesSparkBurstTest, ABurstEndsWhenItsLastSparkHasFaded) {
  moving_ = true;
  ASSERT_EQ(Setup(classes::kSetupSparkBurst, 4, 4), 1u);
  int frames = 0;
  while (!Ended() && frames < 100) {
    classes::kMoveSparkBurst(kInstance);
    classes::kFadeSparkBurst(kInstance);
    ++frames;
  }
  EXPECT_EQ(frames, 52);
  const uint32_t array = Data();
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(array + i * kSpark + 36), 1u);
}

}  // namespace
