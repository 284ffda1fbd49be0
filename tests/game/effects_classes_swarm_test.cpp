// Effect kind 8, the homing swarm: the set-up (the raised target, one swarm at a time, the
// scattered elements), the update's steering toward the target and the draw's renderer call.
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

#include "effects/classes/kinds/swarm/swarm_api.h"
#include "effects_classes_flutter_fixture.h"
#include "render/geometry/geometry_api.h"

namespace flutter_kinds_test {
namespace {

// A single global vector holds the target, outside the instance: the set-up writes it and the
// update reads it afresh, so a test moves the target by planting here after the set-up.
constexpr uint32_t kTarget = 0x82C183A0;
constexpr uint32_t kElementSize = 80;

// Element fields.
constexpr uint32_t kEPosition = 0x00;
// The set-up stores raw draws here. The update adds the old heading to the pull toward the goal
// and stores the sum scaled to length F[0x82005388], which is 1 unless a test plants another
// value.
constexpr uint32_t kEHeading = 0x10;
// The z offset is a float, while the x and y offsets below are signed 32-bit integers, so they
// need different readers.
constexpr uint32_t kEZOffset = 0x20;
constexpr uint32_t kEFlags = 0x24;
constexpr uint32_t kEXOffset = 0x28;
constexpr uint32_t kEYOffset = 0x2C;
// The scaled direction from the element to the target, taken from the position before the move.
constexpr uint32_t kEToTarget = 0x30;
constexpr uint32_t kESpeed = 0x40;

class EffectsClassesSwarmTest : public EffectsClassesFlutterKindsFixture {
 protected:
  void SetUp() override {
    EffectsClassesFlutterKindsFixture::SetUp();
    // The fourth component, 9, differs from the other three so that its copy into the target can
    // be checked.
    PlantVector(kPosition, 10.0f, 20.0f, 30.0f, 9.0f);
  }
  uint32_t Setup(uint32_t count) { return CallSetup(classes::kSetupHomingSwarm, 8, count); }
  uint32_t Element(uint32_t i) const { return ArrayElement(kElementSize, i); }
};

// The raise comes before the copy: z goes from 30 to 31 in the caller's own vector, and the target
// takes 31 rather than 30.
TEST_F(EffectsClassesSwarmTest, SetupRaisesTheCallersPositionAndMakesItTheTarget) {
  EXPECT_EQ(Setup(2), 1u);
  EXPECT_EQ(ReadVector(kPosition), (std::vector<float>{10, 20, 31}));
  EXPECT_EQ(ReadVector(kTarget), (std::vector<float>{10, 20, 31}));
  EXPECT_EQ(ReadFloat(kTarget + 12), 9.0f);
  EXPECT_EQ(finds, std::vector<uint32_t>{8});
  EXPECT_EQ(SizeOf(1), 160u);
  EXPECT_EQ(Word(kCount), 2u);
  EXPECT_EQ(Field(kField5C), 0.125f);
  EXPECT_EQ(Field(kWidth), 6.0f);
  EXPECT_EQ(Field(kHeight), 6.0f);
  EXPECT_EQ(Field(kField68), 1.0f);
  // Eleven draws an element: one reach, three position offsets, three steering offsets, three
  // heading components and one speed, so 2 x 11 = 22.
  EXPECT_EQ(RandCallsSince(kSeed), 22);
}

TEST_F(EffectsClassesSwarmTest, ARefusedRequestStillRetargetsAndRaisesTheVectorEachTime) {
  // A non-zero lookup result stands for a swarm that is already running, which is what makes the
  // set-up refuse.
  found = kInstance + 208;
  EXPECT_EQ(Setup(4), 0u);
  EXPECT_EQ(Setup(4), 0u);
  // Two refusals raise z twice, 30 to 31 to 32, so the raise happens before the check for a
  // running swarm. The handle counter still stands at 1, as no handle was given out.
  EXPECT_EQ(ReadVector(kPosition), (std::vector<float>{10, 20, 32}));
  EXPECT_EQ(ReadVector(kTarget), (std::vector<float>{10, 20, 32}));
  EXPECT_EQ(NextHandle(), 1u);
}

TEST_F(EffectsClassesSwarmTest, WithoutRandomSpreadEveryElementTakesTheBaseValues) {
  // A draw is the scaled random value times a range, plus a base. With a scale of 0 the range
  // drops out and the base is left, but the random values are still consumed.
  PlantFloat(kRandomScaleAt, 0.0f);
  EXPECT_EQ(Setup(1), 1u);
  EXPECT_EQ(RandCallsSince(kSeed), 11);
  const uint32_t e = Element(0);
  // R = F[0x82009C2C] = 10, offsets -10, around the raised position (10, 20, 31).
  EXPECT_EQ(ReadVector(e + kEPosition), (std::vector<float>{0.0f, 10.0f, 21.0f}));
  EXPECT_EQ(static_cast<int32_t>(ReadU32(e + kEXOffset)), -3);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(e + kEYOffset)), -3);
  EXPECT_EQ(ReadFloat(e + kEZOffset), -3.0f);
  EXPECT_EQ(ReadVector(e + kEHeading), (std::vector<float>{-3.0f, -3.0f, -0.375f}));
  EXPECT_EQ(ReadFloat(e + kESpeed), 0.5f);
  EXPECT_EQ(ReadU32(e + kEFlags), 0u);
}

// The host generator starts from the same seed and replays the draws one by one. The order of the
// statements is therefore part of the expectation: moving one draw would shift the values of those
// after it.
TEST_F(EffectsClassesSwarmTest, TheElementsValuesComeFromTheRandValuesInTheirOrder) {
  EXPECT_EQ(Setup(2), 1u);
  Rng rng{kSeed};
  for (uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const uint32_t e = Element(i);
    // The reach has to be drawn first, because the three spreads that follow are scaled by it.
    const float reach = rng.Draw(8.0f, 10.0f);
    const float ox = rng.Spread(reach);
    const float oy = rng.Spread(reach);
    const float oz = rng.Spread(reach);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(e + kEXOffset)),
              static_cast<int32_t>(rng.Draw(2.0f, -3.0f)));
    EXPECT_EQ(static_cast<int32_t>(ReadU32(e + kEYOffset)),
              static_cast<int32_t>(rng.Draw(2.0f, -3.0f)));
    EXPECT_EQ(ReadFloat(e + kEZOffset), rng.Draw(2.0f, -3.0f));
    EXPECT_EQ(ReadVector(e + kEPosition),
              (std::vector<float>{10.0f + ox, 20.0f + oy, 31.0f + oz}));
    // The heading is drawn after the steering offsets, and its z component has its own range and
    // base: 9 and -0.375 instead of 2 and -3.
    const float hx = rng.Draw(2.0f, -3.0f);
    const float hy = rng.Draw(2.0f, -3.0f);
    const float hz = rng.Draw(9.0f, -0.375f);
    EXPECT_EQ(ReadVector(e + kEHeading), (std::vector<float>{hx, hy, hz}));
    EXPECT_EQ(ReadFloat(e + kESpeed), rng.Draw(4.0f, 0.5f));
  }
}

// Conversion drops the fraction toward zero, so -2.75 gives -2 and not -3. A base of -3.0e9 gives
// an offset of +3.0e9, above the 32-bit range, and is held at INT32_MAX; NaN gives INT32_MIN.
TEST_F(EffectsClassesSwarmTest, IntegerOffsetsTruncateAndSaturate) {
  struct Case {
    float base;  // F[0x82005DCC]; the offset is -base with a random scale of 0
    int32_t expected;
  };
  const Case cases[] = {{2.75f, -2},
                        {-2.75f, 2},
                        {-3.0e9f, INT32_MAX},
                        {3.0e9f, INT32_MIN},
                        {std::nanf(""), INT32_MIN}};
  PlantFloat(kRandomScaleAt, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    PlantFloat(0x82005DCC, c.base);
    ASSERT_EQ(Setup(1), 1u);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(Element(0) + kEXOffset)), c.expected);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(Element(0) + kEYOffset)), c.expected);
  }
}

// The byte size must not be judged by a 32-bit product. For 0x3333334 elements that product is
// only 0x40 bytes, less than one element, while the count would still ask for over 53 million of
// them to be filled.
TEST_F(EffectsClassesSwarmTest, FailedAndOversizedArraysMarkTheInstanceAndRefuseIt) {
  const CountCase cases[] = {
      {0x3333, true},      // 80 x 0x3333 = 0xFFFF0: the largest the heap can hold
      {0x3334, false},     // 0x100000
      {0x3333334, false},  // 0x100000040: would wrap to 0x40 in 32 bits
      {0xFFFFFFFF, false},
  };
  ExpectArraysRefused(cases, 80, [this](uint32_t count) { return Setup(count); });
}

// An empty swarm still takes a handle, which moves the counter from 1 to 2, but it has no elements
// to draw values for.
TEST_F(EffectsClassesSwarmTest, ACountOfZeroIsAccepted) {
  EXPECT_EQ(Setup(0), 1u);
  EXPECT_EQ(NextHandle(), 2u);
  EXPECT_EQ(RandCallsSince(kSeed), 0);
}

// An element address is good only until the heap moves its block, so the set-up and the update
// have to find the array again through the handle after anything that can move it.
TEST_F(EffectsClassesSwarmTest, SetupAndUpdatesKeepNoAddressAcrossAMovingHeap) {
  PlantFloat(kFrameDelta, 0.05f);
  ExpectTheSameOnAMovingHeap(
      5 * kElementSize,
      [&] {
        // The set-up raises this vector, so it is planted again on each call; otherwise a second
        // run would start from z = 31 and its results could not be compared with the first.
        PlantVector(kPosition, 10.0f, 20.0f, 30.0f, 9.0f);
        return Setup(5);
      },
      [&] { classes::kUpdateHomingSwarm(kInstance); });
}

// ---- The update and the draw

class EffectsClassesSwarmUpdateTest : public EffectsClassesSwarmTest {
 protected:
  void SetUp() override {
    EffectsClassesSwarmTest::SetUp();
    PlantFloat(kRandomScaleAt, 0.0f);  // every jitter j = (r x 3) x 0 - 2 = -2
    ASSERT_EQ(Setup(2), 1u);
    e = Element(0);
    // This must follow the set-up, which overwrites the target with the raised position. Target
    // and position are chosen so that the distance is a whole number: (-1, -2, -2) has length 3.
    PlantVector(kTarget, 0.0f, 0.0f, 0.0f);
    PlantVector(e + kEPosition, 1.0f, 2.0f, 2.0f);
    PlantVector(e + kEHeading, 0.0f, 0.0f, 0.0f);
    PlantU32(e + kEXOffset, 2);
    PlantU32(e + kEYOffset, 1);
    PlantFloat(e + kEZOffset, 2.5f);
    // With a zero heading and speed x frame delta = 0.5 x 2 = 1, the element lands exactly on its
    // goal after one update, which keeps the expected positions easy to work by hand.
    PlantFloat(e + kESpeed, 0.5f);
    PlantU32(Element(1) + kEFlags, 1);  // inactive
    PlantFloat(kFrameDelta, 2.0f);
    // Taken after the set-up has used its own random values, so the counts and replays in the
    // tests cover the update alone.
    seed = vdk::crt::RandSeed();
  }
  void Update() { classes::kUpdateHomingSwarm(kInstance); }
  uint32_t e = 0;
  uint32_t seed = 0;
};

TEST_F(EffectsClassesSwarmUpdateTest, AnElementSteersTowardTheTargetWithItsJitter) {
  // The whole 80 bytes are kept, so a write to a part of the element that has no named constant
  // here is noticed too.
  const auto inactive = ReadBytes(Element(1), kElementSize);
  Update();
  // d = (-1, -2, -2), q = 9: a = 10, b = 10.5; goal = target + (-2 x 10.5 + o x 10).
  // h = goal - position = (-2, -13, 2); the move is h x 0.5 x 2.
  EXPECT_EQ(ReadVector(e + kEPosition), (std::vector<float>{-1.0f, -11.0f, 4.0f}));
  // One over the length of d, which is sqrt(9) = 3. The direction uses the old position, since
  // after the move to (-1, -11, 4) it would be a different vector.
  const float third = 1.0f / 3.0f;
  EXPECT_EQ(ReadVector(e + kEToTarget),
            (std::vector<float>{-1.0f * third, -2.0f * third, -2.0f * third}));
  // The squared length of h is 4 + 169 + 4 = 177. Only the stored heading is normalized; the move
  // used h at its full length, so a far goal gives a longer step.
  const float k = 1.0f / std::sqrt(177.0f);
  EXPECT_EQ(ReadVector(e + kEHeading), (std::vector<float>{-2.0f * k, -13.0f * k, 2.0f * k}));
  // Three values for the active element, none for the inactive one, which is left as it was.
  EXPECT_EQ(RandCallsSince(seed), 3);
  EXPECT_EQ(ReadBytes(Element(1), kElementSize), inactive);
}

TEST_F(EffectsClassesSwarmUpdateTest, EachAxisTakesItsOwnRandValueInTheOrderXYZ) {
  // Brings back the random scale that the fixture set to 0, so that the three jitters differ and a
  // swapped axis shows.
  PlantFloat(kRandomScaleAt, kRandomScale);
  Update();
  Rng rng{seed};
  const float jx = rng.Draw(3.0f, -2.0f);
  const float jy = rng.Draw(3.0f, -2.0f);
  const float jz = rng.Draw(3.0f, -2.0f);
  // goal = target + (j x b + o x a) with a = 10, b = 10.5; the move is (goal - position) x 1.
  const float gx = 0.0f + std::fma(jx, 10.5f, 2.0f * 10.0f);
  // The fused multiply-add rounds once, as the expected result does. A separate multiply and add
  // would round twice and could miss the exact comparison in the last bit.
  const float gy = 0.0f + std::fma(jy, 10.5f, 1.0f * 10.0f);
  const float gz = 0.0f + std::fma(jz, 10.5f, 2.5f * 10.0f);
  // The leading 0 is the element's old heading, kept in the sum to show where it enters.
  const float hx = 0.0f + (gx - 1.0f);
  const float hy = 0.0f + (gy - 2.0f);
  const float hz = 0.0f + (gz - 2.0f);
  EXPECT_EQ(ReadVector(e + kEPosition),
            (std::vector<float>{std::fma(hx * 0.5f, 2.0f, 1.0f), std::fma(hy * 0.5f, 2.0f, 2.0f),
                                std::fma(hz * 0.5f, 2.0f, 2.0f)}));
}

TEST_F(EffectsClassesSwarmUpdateTest, EveryConstantTakesItsOwnPlace) {
  // Distinct values for the constants the steering reads, so that no two can stand in for each
  // other: K1 = F[0x82005388], the distance gain F[0x8200FE98], the base F[0x820056A4] and the
  // spread F[0x82009990].
  const float k1 = 2.0f, gain = 0.5f, base = 1.25f, spread = 0.375f;
  PlantFloat(0x82005388, k1);
  PlantFloat(0x8200FE98, gain);
  PlantFloat(0x820056A4, base);
  PlantFloat(0x82009990, spread);
  PlantFloat(kRandomScaleAt, kRandomScale);
  PlantVector(kTarget, 0.5f, -1.0f, 3.0f);
  PlantVector(e + kEHeading, 0.5f, -0.25f, 1.0f);
  PlantFloat(kFrameDelta, 0.125f);
  Update();

  Rng rng{seed};
  // d = (-0.5, -3, 1) has a squared length of 10.25. The gain of 0.5 makes it 5.125, below the cap
  // of 100, so a = 1.25 + 5.125 = 6.375 and b = 6.75.
  const float dx = 0.5f - 1.0f, dy = -1.0f - 2.0f, dz = 3.0f - 2.0f;
  float qd = std::fma(dz, dz, std::fma(dy, dy, dx * dx)) * gain;
  if (qd > 100.0f) qd = 100.0f;
  const float a = base + qd;
  const float b = a + spread;
  const float gx = 0.5f + std::fma(rng.Draw(3.0f, -2.0f), b, 2.0f * a);
  const float gy = -1.0f + std::fma(rng.Draw(3.0f, -2.0f), b, 1.0f * a);
  const float gz = 3.0f + std::fma(rng.Draw(3.0f, -2.0f), b, 2.5f * a);
  const float hx = 0.5f + (gx - 1.0f);
  const float hy = -0.25f + (gy - 2.0f);
  const float hz = 1.0f + (gz - 2.0f);
  EXPECT_EQ(ReadVector(e + kEPosition),
            (std::vector<float>{std::fma(hx * 0.5f, 0.125f, 1.0f),
                                std::fma(hy * 0.5f, 0.125f, 2.0f),
                                std::fma(hz * 0.5f, 0.125f, 2.0f)}));
  // The gain plays no part here: the direction is divided by the plain length. K1 is the numerator
  // for both stored vectors, so with K1 = 2 they come out with length 2.
  const float kg = k1 / std::sqrt(std::fma(dz, dz, std::fma(dy, dy, dx * dx)));
  EXPECT_EQ(ReadVector(e + kEToTarget), (std::vector<float>{dx * kg, dy * kg, dz * kg}));
  const float kh = k1 / std::sqrt(std::fma(hz, hz, std::fma(hy, hy, hx * hx)));
  EXPECT_EQ(ReadVector(e + kEHeading), (std::vector<float>{hx * kh, hy * kh, hz * kh}));
}

TEST_F(EffectsClassesSwarmTest, ScatteredElementsSteerAsTheStepsSay) {
  // Elements with random positions, headings and speeds, values whose products round: each
  // element against the steps worked on its fields as they were before the update.
  EXPECT_EQ(Setup(24), 1u);
  PlantVector(kTarget, 0.7f, -1.3f, 2.9f);
  // From the raised position the squared distance to this target is about 1330. A gain of 1 would
  // cut that to the cap of 100, whereas 0.013 gives about 17.3 and leaves the distance term at
  // work.
  PlantFloat(0x8200FE98, 0.013f);
  const float t = 0.3f;
  PlantFloat(kFrameDelta, t);
  struct Before {
    std::vector<float> p, h;
    int32_t ox, oy;
    float oz, speed;
  };
  // The update overwrites positions and headings in place, so the inputs have to be copied out
  // before it runs.
  std::vector<Before> before;
  for (uint32_t i = 0; i < 24; ++i) {
    const uint32_t e = Element(i);
    before.push_back({ReadVector(e + kEPosition), ReadVector(e + kEHeading),
                      static_cast<int32_t>(ReadU32(e + kEXOffset)),
                      static_cast<int32_t>(ReadU32(e + kEYOffset)), ReadFloat(e + kEZOffset),
                      ReadFloat(e + kESpeed)});
  }
  // One generator serves all 24 elements, three draws each in array order, so an element that took
  // too few or too many values would upset those after it.
  Rng rng{vdk::crt::RandSeed()};
  classes::kUpdateHomingSwarm(kInstance);
  const float target[3] = {0.7f, -1.3f, 2.9f};
  for (uint32_t i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    const Before& b = before[i];
    const uint32_t e = Element(i);
    float d[3], h[3], moved[3];
    for (int n = 0; n < 3; ++n) d[n] = target[n] - b.p[n];
    float q = std::fma(d[2], d[2], std::fma(d[1], d[1], d[0] * d[0])) * 0.013f;
    if (q > 100.0f) q = 100.0f;
    const float a = 1.0f + q;     // F[0x820056A4] + q
    const float bb = a + 0.5f;    // a + F[0x82009990]
    const float o[3] = {static_cast<float>(b.ox), static_cast<float>(b.oy), b.oz};
    for (int n = 0; n < 3; ++n) {
      const float j = rng.Draw(3.0f, -2.0f);
      const float goal = target[n] + std::fma(j, bb, o[n] * a);
      h[n] = b.h[n] + (goal - b.p[n]);
      // Heading times speed is rounded first, and then the frame time and the old position go in
      // with one fused step.
      moved[n] = std::fma(h[n] * b.speed, t, b.p[n]);
    }
    EXPECT_EQ(ReadVector(e + kEPosition), (std::vector<float>{moved[0], moved[1], moved[2]}));
    const float kg = 1.0f / std::sqrt(std::fma(d[2], d[2], std::fma(d[1], d[1], d[0] * d[0])));
    EXPECT_EQ(ReadVector(e + kEToTarget),
              (std::vector<float>{d[0] * kg, d[1] * kg, d[2] * kg}));
    const float kh = 1.0f / std::sqrt(std::fma(h[2], h[2], std::fma(h[1], h[1], h[0] * h[0])));
    EXPECT_EQ(ReadVector(e + kEHeading), (std::vector<float>{h[0] * kh, h[1] * kh, h[2] * kh}));
  }
}

TEST_F(EffectsClassesSwarmUpdateTest, TheJitterStopsGrowingAtTheCap) {
  // The goal becomes (-2 x 5.5 + 2 x 5, -11 + 5, -11 + 12.5) = (-1, -6, 1.5), and the element
  // lands on it.
  PlantFloat(0x82009398, 4.0f);  // q = 9 cut to 4: a = 5, b = 5.5
  Update();
  EXPECT_EQ(ReadVector(e + kEPosition), (std::vector<float>{-1.0f, -6.0f, 1.5f}));
}

TEST_F(EffectsClassesSwarmUpdateTest, WithoutAHandleTheSwarmEndsAndWithAStaleOneNothingHappens) {
  ExpectAStaleHandleIsLeftAndNoHandleEnds([this] { Update(); });
  // Both cases return before the element walk, so no random value is used.
  EXPECT_EQ(RandCallsSince(seed), 0);
}

TEST_F(EffectsClassesSwarmUpdateTest, TheWalkStopsAtTheArrayWhateverTheCountSays) {
  // The second element is made active so that it draws values too and the count of six shows that
  // both were visited.
  PlantU32(Element(1) + kEFlags, 0);
  // The walk is bounded by the size of the array as well as by this field; with the field alone it
  // would run far past the two elements.
  PlantU32(kInstance + kCount, 0x7FFFFFFF);
  Update();
  EXPECT_EQ(RandCallsSince(seed), 6);  // two elements, three values each
}

struct DrawCall {
  uint32_t view, records, count, first, second;
  float size1, size2;
};

TEST_F(EffectsClassesSwarmUpdateTest, TheDrawHandsTheArrayToTheRenderer) {
  std::vector<DrawCall> calls;
  RegisterDouble(tavo::render::geometry::kDrawPointListQuads,
                 [&](uint32_t view, uint32_t records, uint32_t count, uint32_t first,
                     uint32_t second, float size1, float size2) {
                   calls.push_back({view, records, count, first, second, size1, size2});
                 });
  PlantU32(kCurrentView, 0x82500000);
  PlantU32(kInstance + kMaterial, 0x1234);
  PlantU32(kInstance + kWord9, 0x5678);
  // The set-up left both sizes at 6, so a different height shows which of the two arguments it
  // goes to.
  PlantFloat(kInstance + kHeight, 7.0f);
  classes::kDrawHomingSwarm(kInstance);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].view, 0x82500000u);
  EXPECT_EQ(calls[0].records, Element(0));
  EXPECT_EQ(calls[0].count, 2u);
  EXPECT_EQ(calls[0].first, 0x1234u);   // r6: the material +0x0C
  EXPECT_EQ(calls[0].second, 0x5678u);  // r7: the second material word +0x10
  EXPECT_EQ(calls[0].size1, 6.0f);
  EXPECT_EQ(calls[0].size2, 7.0f);

  // A count beyond the array is cut to it; no handle or a stale one draws nothing and ends
  // nothing.
  PlantU32(kInstance + kCount, 5000);
  classes::kDrawHomingSwarm(kInstance);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].count, 2u);
  // First the handle is made stale, then it is set to 0. The update ends the instance when there
  // is no handle, but the draw leaves the flags at 0 in both cases.
  Forget(Word(kHandle));
  classes::kDrawHomingSwarm(kInstance);
  PlantU32(kInstance + kHandle, 0);
  classes::kDrawHomingSwarm(kInstance);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(Word(kFlags), 0u);
}

}  // namespace
}  // namespace flutter_kinds_test
