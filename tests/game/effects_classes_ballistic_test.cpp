// Effect kind 9, the ballistic cloud: its creation (twice the count of elements around the
// position) and its three updates: the capped motion, the fade that retires elements and ends
// the cloud, and the shrink.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

#include "effects/classes/kinds/ballistic_cloud/ballistic_cloud_api.h"
#include "effects_classes_flutter_fixture.h"

namespace flutter_kinds_test {
namespace {

// The tests call the creation and the three updates directly on one instance record in guest
// memory, then compare that record and its element array with hand-worked or modelled values.
// Creation allocates the array, stores its handle and count in the record and fills the elements
// from the seeded generator. Move and Fade reach the elements through that handle, while Shrink
// works on the record's two sizes. The cloud's end shows as bit 0 of the record's flags word, so a
// test that reuses the record must clear that word first.
constexpr uint32_t kElementSize = 64;
constexpr uint32_t kEPosition = 0x00;
constexpr uint32_t kEVelocity = 0x10;
constexpr uint32_t kEAlpha = 0x20;
// 0 marks a live element and 1 a retired one, which Move leaves untouched byte for byte.
constexpr uint32_t kEFlags = 0x24;

class EffectsClassesBallisticTest : public EffectsClassesFlutterKindsFixture {
 protected:
  void SetUp() override {
    EffectsClassesFlutterKindsFixture::SetUp();
    PlantVector(kPosition, 10.0f, 20.0f, 30.0f);
  }
  // The element count is twice this argument: Create(3) makes 6 elements of 64 bytes.
  uint32_t Create(uint32_t count) { return CallSetup(classes::kCreateBallisticCloud, 9, count); }
  // The address is resolved from the handle now in the instance, so it must be asked for again
  // after anything that may move heap blocks, and before a test plants another handle.
  uint32_t Element(uint32_t i) const { return ArrayElement(kElementSize, i); }
  void Move() { classes::kMoveBallisticCloud(kInstance); }
  void Fade() { classes::kFadeBallisticCloud(kInstance); }
  void Shrink() { classes::kShrinkBallisticCloud(kInstance); }
  bool Finished() const { return (Word(kFlags) & 1u) != 0; }
};

TEST_F(EffectsClassesBallisticTest, CreationThrowsTwoElementsPerCountAroundThePosition) {
  // With a scale of 0 each draw collapses to its base, which makes all four elements identical and
  // their values exact.
  PlantFloat(kRandomScaleAt, 0.0f);
  EXPECT_EQ(Create(2), 1u);
  EXPECT_EQ(SizeOf(1), 256u);
  EXPECT_EQ(Word(kCount), 4u);
  EXPECT_EQ(Field(kField5C), 7.0f);
  EXPECT_EQ(Field(kWidth), 0.5f);
  EXPECT_EQ(Field(kHeight), 0.5f);
  EXPECT_EQ(Field(kField68), 1.0f);
  EXPECT_EQ(RandCallsSince(kSeed), 24);  // six per element
  // Unlike the flutter fountain, this kind does not search for an instance already running.
  EXPECT_TRUE(finds.empty());
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const uint32_t e = Element(k);
    // Offsets (r x 3) x 0 - 1.5; velocity r x 0 - 0.5 twice, then (r x 12) x 0 + 4.
    EXPECT_EQ(ReadVector(e + kEPosition), (std::vector<float>{8.5f, 18.5f, 28.5f}));
    EXPECT_EQ(ReadVector(e + kEVelocity), (std::vector<float>{-0.5f, -0.5f, 4.0f}));
    EXPECT_EQ(ReadFloat(e + kEAlpha), 255.0f);
    EXPECT_EQ(ReadU32(e + kEFlags), 0u);
  }
}

// Replays the generator from the same seed on the test's side. Element 0 takes its three offsets
// and then its three velocities before element 1 draws anything, so swapping two draws or filling
// the array field by field would change the values.
TEST_F(EffectsClassesBallisticTest, TheDrawsFollowTheElementOrder) {
  EXPECT_EQ(Create(1), 1u);
  Rng rng{kSeed};
  for (uint32_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const uint32_t e = Element(k);
    // The draw is rounded to a float before the position is added, so the sum has to stay a
    // separate step here.
    const float x = 10.0f + rng.Draw(3.0f, -1.5f);
    const float y = 20.0f + rng.Draw(3.0f, -1.5f);
    const float z = 30.0f + rng.Draw(3.0f, -1.5f);
    EXPECT_EQ(ReadVector(e + kEPosition), (std::vector<float>{x, y, z}));
    const float vx = rng.Draw(-0.5f);
    const float vy = rng.Draw(-0.5f);
    const float vz = rng.Draw(12.0f, 4.0f);
    EXPECT_EQ(ReadVector(e + kEVelocity), (std::vector<float>{vx, vy, vz}));
  }
}

TEST_F(EffectsClassesBallisticTest, FailedAndOversizedArraysEndTheInstanceAndRefuseIt) {
  // Each count costs 2 x 64 = 128 bytes. The last row also wraps to 0 in 32 bits, both when the
  // count is doubled and when the byte size is formed, so the size test has to be made in wider
  // arithmetic or on the count itself.
  const CountCase cases[] = {
      {0x1FFF, true},        // 128 x 0x1FFF = 0xFFF80
      {0x2000, false},       // 0x100000
      {0x2000000, false},    // 0x100000000: would wrap to 0 in 32 bits, with 0x4000000 elements
      {0x80000000, false},
  };
  ExpectArraysRefused(cases, 128, [this](uint32_t count) { return Create(count); });
}

// A count of 0 still allocates an empty array, which uses up handle 1. The end comes from Fade
// finding no live element, not from the creation.
TEST_F(EffectsClassesBallisticTest, ACountOfZeroIsAcceptedAndTheFirstFadeEndsIt) {
  EXPECT_EQ(Create(0), 1u);
  EXPECT_EQ(NextHandle(), 2u);
  EXPECT_EQ(Word(kCount), 0u);
  EXPECT_FALSE(Finished());
  Fade();
  EXPECT_TRUE(Finished());
}

// The handle and the doubled count (3 gives 6) are stored before the handle is resolved, so they
// remain after the refusal. The finished bit stays clear, whereas a refused allocation sets it.
TEST_F(EffectsClassesBallisticTest, AStaleHandleRefusesTheCreationAndKeepsTheWords) {
  RegisterDouble(classes::kResolveEffectHandle, [](uint32_t) { return 0u; });
  EXPECT_EQ(Create(3), 0u);
  EXPECT_EQ(Word(kHandle), 1u);
  EXPECT_EQ(Word(kCount), 6u);
  EXPECT_FALSE(Finished());
}

// Blocks move between the steps in the second run, so an update that kept an element address from
// an earlier call would give a different array or record. The step of 0.05 is below the fixture's
// cap of 0.1 and is used as it is.
TEST_F(EffectsClassesBallisticTest, CreationAndUpdatesKeepNoAddressAcrossAMovingHeap) {
  PlantFloat(kFrameDelta, 0.05f);
  ExpectTheSameOnAMovingHeap(
      6 * kElementSize, [&] { return Create(3); },
      [&] {
        Move();
        Fade();
        Shrink();
      });
}

TEST_F(EffectsClassesBallisticTest, ThrownElementsMoveAndTheCloudShrinksAsTheStepsSay) {
  // Elements with random velocities and a step whose products round: the motion's fused steps
  // and the shrink factor 1 - rate x step, one fused negative multiply-subtract.
  EXPECT_EQ(Create(12), 1u);
  const float t = 0.3f;
  PlantFloat(kFrameDelta, t);
  // The cap is raised from the fixture's 0.1 so that the step of 0.3 reaches the motion uncut.
  PlantFloat(0x8200FE90, 0.5f);
  PlantFloat(0x8200F424, -9.81f);
  std::vector<std::vector<float>> position, velocity;
  for (uint32_t k = 0; k < 24; ++k) {
    // Positions near the origin, so that the moves' rounding shows in the sums.
    const float f = static_cast<float>(k + 1);
    PlantVector(Element(k) + kEPosition, 0.0013f * f, -0.0021f * f, 0.0007f * f);
    position.push_back(ReadVector(Element(k) + kEPosition));
    velocity.push_back(ReadVector(Element(k) + kEVelocity));
  }
  Move();
  // The gravity product is rounded once and shared by all elements, then added to vz as a plain
  // sum. Fusing the two would round differently.
  const float dv = -9.81f * t;
  for (uint32_t k = 0; k < 24; ++k) {
    SCOPED_TRACE(k);
    const auto& p = position[k];
    const auto& v = velocity[k];
    const float vz = v[2] + dv;
    EXPECT_EQ(ReadVector(Element(k) + kEVelocity), (std::vector<float>{v[0], v[1], vz}));
    // The z move uses the velocity already changed by this step, not the one read before it.
    EXPECT_EQ(ReadVector(Element(k) + kEPosition),
              (std::vector<float>{std::fma(v[0], t, p[0]), std::fma(v[1], t, p[1]),
                                  std::fma(vz, t, p[2])}));
  }
  // The larger rates bring rate x step close to 1, as in 3.29 x 0.3 = 0.987, so the subtraction
  // leaves a small factor in which a separately rounded product would show. At 3.1 the width falls
  // to about 0.35, below the 0.5 limit, yet the later rates must still scale the sizes: Shrink
  // does not skip a finished cloud.
  const float rates[] = {0.37f, 3.1f, 3.17f, 3.29f};
  for (const float rate : rates) {
    SCOPED_TRACE(rate);
    PlantFloat(kInstance + kField68, rate);
    PlantFloat(kInstance + kWidth, 5.0f);
    PlantFloat(kInstance + kHeight, 7.0f);
    Shrink();
    const float k = std::fma(-rate, t, 1.0f);
    EXPECT_EQ(Field(kWidth), 5.0f * k);
    EXPECT_EQ(Field(kHeight), k * 7.0f);
  }
}

// Starts from one live element with simple values and one retired element, so a single update
// shows both what changes and what must not. A test that needs both alive clears the second one's
// flags itself.
class EffectsClassesBallisticUpdateTest : public EffectsClassesBallisticTest {
 protected:
  void SetUp() override {
    EffectsClassesBallisticTest::SetUp();
    ASSERT_EQ(Create(1), 1u);  // two elements
    PlantVector(Element(0) + kEPosition, 0.0f, 0.0f, 0.0f);
    PlantVector(Element(0) + kEVelocity, 2.0f, 4.0f, 1.0f);
    PlantU32(Element(1) + kEFlags, 1);  // retired
    PlantFloat(0x8200FE90, 0.5f);      // the motion step's cap
  }
};

// For a step of 0.25, dv is -2.5, vz goes from 1 to -1.5 and z moves by -1.5 x 0.25 = -0.375. A
// step of 4 is cut to 0.5, so vz becomes -4 and z moves by -2.
TEST_F(EffectsClassesBallisticUpdateTest, LiveElementsFallAndMoveByTheCappedStep) {
  struct Case {
    float delta;
    std::vector<float> velocity;
    std::vector<float> position;
  };
  // dv = -10 x t; vz grows by it, then every axis moves by v x t.
  const Case cases[] = {{0.25f, {2.0f, 4.0f, -1.5f}, {0.5f, 1.0f, -0.375f}},
                        {4.0f, {2.0f, 4.0f, -4.0f}, {1.0f, 2.0f, -2.0f}}};  // cut to 0.5
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    // Move accumulates into both vectors, so each row has to start again from the same values.
    PlantVector(Element(0) + kEPosition, 0.0f, 0.0f, 0.0f);
    PlantVector(Element(0) + kEVelocity, 2.0f, 4.0f, 1.0f);
    PlantFloat(kFrameDelta, c.delta);
    const auto retired = ReadBytes(Element(1), kElementSize);
    Move();
    EXPECT_EQ(ReadVector(Element(0) + kEVelocity), c.velocity);
    EXPECT_EQ(ReadVector(Element(0) + kEPosition), c.position);
    EXPECT_EQ(ReadBytes(Element(1), kElementSize), retired);
  }
}

TEST_F(EffectsClassesBallisticUpdateTest, TheFadeRetiresElementsBelowZeroAndEndsTheCloudWhenNoneIsLeft) {
  PlantU32(Element(1) + kEFlags, 0);
  PlantFloat(kInstance + kField5C, 10.0f);
  PlantFloat(kFrameDelta, 0.5f);  // step 5, uncapped
  PlantFloat(Element(0) + kEAlpha, 5.0f);
  PlantFloat(Element(1) + kEAlpha, 4.0f);
  // The first element goes from 5 to 0 and the second from 4 to -1. One live element is enough to
  // keep the cloud going, even at alpha 0.
  Fade();
  // Exactly zero stays alive; below zero is clamped and retired.
  EXPECT_EQ(ReadFloat(Element(0) + kEAlpha), 0.0f);
  EXPECT_EQ(ReadU32(Element(0) + kEFlags), 0u);
  EXPECT_EQ(ReadFloat(Element(1) + kEAlpha), 0.0f);
  EXPECT_EQ(ReadU32(Element(1) + kEFlags), 1u);
  EXPECT_FALSE(Finished());
  // The remaining element goes from 0 to -5 and is retired, which leaves none alive and ends the
  // cloud in the same call.
  Fade();
  EXPECT_EQ(ReadU32(Element(0) + kEFlags), 1u);
  EXPECT_TRUE(Finished());
}

// The alpha falls by 10 x 4 = 40, from 45 to 5. With the motion's cap the loss would be 10 x 0.5 =
// 5 and the alpha 40.
TEST_F(EffectsClassesBallisticUpdateTest, TheFadeUsesTheUncappedStep) {
  PlantFloat(kInstance + kField5C, 10.0f);
  PlantFloat(kFrameDelta, 4.0f);  // 40 per call, above the motion cap of 0.5
  PlantFloat(Element(0) + kEAlpha, 45.0f);
  Fade();
  EXPECT_EQ(ReadFloat(Element(0) + kEAlpha), 5.0f);
}

// The width runs 2, 1, 0.5, 0.25 and is compared after scaling, so the third call ends the cloud.
// Only the finished bit is set: the element count stays at 2.
TEST_F(EffectsClassesBallisticUpdateTest, TheShrinkEndsTheCloudBelowTheSmallestSize) {
  PlantFloat(kInstance + kField68, 0.5f);
  PlantFloat(kFrameDelta, 1.0f);  // k = 1 - 0.5 x 1
  PlantFloat(kInstance + kWidth, 2.0f);
  PlantFloat(kInstance + kHeight, 3.0f);
  PlantU32(kInstance + kHandle, 0);  // the shrink does not look at the handle
  Shrink();
  EXPECT_EQ(Field(kWidth), 1.0f);
  EXPECT_EQ(Field(kHeight), 1.5f);
  EXPECT_FALSE(Finished());
  Shrink();
  EXPECT_EQ(Field(kWidth), 0.5f);  // equal to F[0x820092EC]: not below
  EXPECT_FALSE(Finished());
  Shrink();
  EXPECT_TRUE(Finished());
  EXPECT_EQ(Word(kCount), 2u);
}

TEST_F(EffectsClassesBallisticUpdateTest, TheShrinkEndsTheCloudByItsFirstSizeAlone) {
  // k = 1 - 0.5 x 1: the first size below F[0x820092EC] ends the cloud whatever the second is.
  struct Case {
    float width, height;
    bool finished;
  };
  const Case cases[] = {{0.75f, 8.0f, true}, {8.0f, 0.75f, false}};
  PlantFloat(kInstance + kField68, 0.5f);
  PlantFloat(kFrameDelta, 1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // The first row sets the finished bit, which would otherwise carry over into the second.
    PlantU32(kInstance + kFlags, 0);
    PlantFloat(kInstance + kWidth, c.width);
    PlantFloat(kInstance + kHeight, c.height);
    Shrink();
    EXPECT_EQ(Field(kWidth), c.width * 0.5f);
    EXPECT_EQ(Field(kHeight), c.height * 0.5f);
    EXPECT_EQ(Finished(), c.finished);
  }
}

// A handle that no longer resolves leaves the flags and the count alone, while a handle of 0 ends
// the cloud and clears its count. Both updates must keep the two cases apart.
TEST_F(EffectsClassesBallisticUpdateTest, MoveAndFadeEndACloudWithoutAHandleAndLeaveOneWithAStaleHandle) {
  for (const bool fade : {false, true}) {
    SCOPED_TRACE(fade);
    PlantU32(kInstance + kFlags, 0);
    PlantU32(kInstance + kHandle, 0x999);  // not registered
    // The previous pass leaves the count at 0 and the finished bit set, so both are planted again.
    PlantU32(kInstance + kCount, 2);
    fade ? Fade() : Move();
    EXPECT_FALSE(Finished());
    EXPECT_EQ(Word(kCount), 2u);
    PlantU32(kInstance + kHandle, 0);
    fade ? Fade() : Move();
    EXPECT_TRUE(Finished());
    EXPECT_EQ(Word(kCount), 0u);
  }
}

// The count claims 100 elements but the array holds 2, so the walks must also be bounded by the
// size of the allocated object.
TEST_F(EffectsClassesBallisticUpdateTest, TheWalksStopAtTheArrayWhateverTheCountSays) {
  PlantU32(kInstance + kCount, 100);
  const uint32_t beyond = Element(2);
  // The planted word is the float 1.0, so a motion or fade step applied past the array would
  // change these bytes.
  for (uint32_t at = beyond; at < beyond + 4 * kElementSize; at += 4) PlantU32(at, 0x3F800000);
  const auto before = ReadBytes(beyond, 4 * kElementSize);
  PlantFloat(kFrameDelta, 0.25f);
  PlantFloat(kInstance + kField5C, 1.0f);
  Move();
  Fade();
  EXPECT_EQ(ReadBytes(beyond, 4 * kElementSize), before);
  // The live element did move, so the bytes beyond are not unchanged merely because the walk did
  // nothing.
  EXPECT_EQ(ReadVector(Element(0) + kEPosition), (std::vector<float>{0.5f, 1.0f, -0.375f}));
}

}  // namespace
}  // namespace flutter_kinds_test
