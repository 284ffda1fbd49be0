// The curve step and the rounded-corner follow run from assembled calls: the curve point and the
// direction written into the owner's variables bit for bit against the stated operation order
// (fused where it fuses), the parameter's range and the clamp at the end, missing points; every
// region of the corner path with the position and direction it writes.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "script_builtins_call_fixture.h"

namespace tavo::test::script {
namespace {

// Calls two script built-ins by address, functions 250 and 251, on points planted in guest memory,
// and checks the number they answer and the two vectors they store. The fixture replaces the
// variable store routine with a double that appends to writes_, so a test plants its points and
// the owner's position, makes the call, then reads the value and the recorded writes, position
// first and direction second. Expected curve values are recomputed here in the same rounding order
// and compared by bits; places on the arc are compared with tolerances.
inline constexpr uint32_t kStepAlongCurve = 0x8225FB90;
inline constexpr uint32_t kRoundedCorner = 0x8225FEE8;
inline constexpr uint32_t kStoreObjectVariable = 0x822687A0;

// The owner's word at +36 points here. The position lies at +52 as three floats, which PlaceOwner
// rewrites before a corner call.
inline constexpr uint32_t kGlobal = 0x82951300;
inline constexpr uint32_t kPoints = 0x82952000;  // 16 bytes apart

// SetUp plants these at the addresses alongside. The names fit the curve step; the corner tests
// expect some of the same values with another meaning: -3 before the start of the path and -2 on A
// to B.
inline constexpr float kParameterOut = -1.0f;     // 0x82005DBC
inline constexpr float kStepNotPositive = -2.0f;  // 0x8200F4FC
inline constexpr float kNoPoint = -3.0f;          // 0x82009A5C
inline constexpr float kCornerNoPoint = 11.0f;    // 0x82015038
inline constexpr float kPastEnd = 13.0f;          // 0x82009398
inline constexpr float kInside = 14.0f;           // 0x82009390

struct V3 {
  float x, y, z;
};

// Works in double, then narrows. The product of two floats is exact in double, so rounding happens
// at the sum and again at the cast. A float std::fma rounds once and can, in rare cases, differ in
// the last bit, which ExpectBits would report.
float Fused(float a, float b, float c) {
  return static_cast<float>(
      std::fma(static_cast<double>(a), static_cast<double>(b), static_cast<double>(c)));
}

class PathCurveTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x820056A8, 0.5f);
    // The planted answers all differ from each other, so the value alone tells which of them a
    // call picked.
    PlantFloat(0x82005DBC, kParameterOut);
    PlantFloat(0x8200F4FC, kStepNotPositive);
    PlantFloat(0x82009A5C, kNoPoint);
    PlantFloat(0x82015038, kCornerNoPoint);
    PlantFloat(0x82009398, kPastEnd);
    PlantFloat(0x82009390, kInside);
    // No case expects 15 or 16, so a call that answered with either would fail its comparison.
    PlantFloat(0x8201503C, 15.0f);
    PlantFloat(0x82015040, 16.0f);
    // The corner follow reaches the owner's position through this pointer. One test sets it to 0;
    // planting it here puts it back for the next.
    PlantU32(kOwner + 36, kGlobal);
    PlantU32(kGlobal, 2);
    // Takes the place of the store routine, so a call changes no variable and only adds to
    // writes_. Element 0, the fixture's holder and the type word 21 at +12 are checked on every
    // store, which leaves the tests only number and vector to compare.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t,
                            uint32_t)>(kStoreObjectVariable, [this](uint32_t number,
                                                                    uint32_t element,
                                                                    uint32_t holder,
                                                                    uint32_t value) {
      EXPECT_EQ(element, 0u);
      EXPECT_EQ(holder, kHolder);
      EXPECT_EQ(ReadU32(value + 12), 21u);
      writes_.push_back({number, {ReadFloat(value), ReadFloat(value + 4), ReadFloat(value + 8)}});
      return 1u;
    });
  }
  // Points sit in 16-byte slots with x, y, z at +0, +4, +8 and w at +12; index 2 lands at
  // 0x82952020. Planting an index again overwrites the earlier point. The corner tests use w as
  // the end bound of A and C and as the rounding at B.
  uint32_t Point(int i, V3 p, float w = 0.0f) {
    const uint32_t at = kPoints + 16 * static_cast<uint32_t>(i);
    PlantVector(at, p.x, p.y, p.z);
    PlantFloat(at + 12, w);
    return at;
  }
  void PlaceOwner(V3 q) { PlantVector(kGlobal + 52, q.x, q.y, q.z); }
  // Comparing bits makes -0 and +0 different and lets no rounding error pass, unlike a comparison
  // of floats.
  static void ExpectBits(const V3& got, const V3& want) {
    EXPECT_EQ(std::bit_cast<uint32_t>(got.x), std::bit_cast<uint32_t>(want.x)) << got.x;
    EXPECT_EQ(std::bit_cast<uint32_t>(got.y), std::bit_cast<uint32_t>(want.y)) << got.y;
    EXPECT_EQ(std::bit_cast<uint32_t>(got.z), std::bit_cast<uint32_t>(want.z)) << got.z;
  }

  struct Write {
    uint32_t number;
    V3 v;
  };
  // Grows in store order over a whole test, so it is cleared before a call whose number of writes
  // is checked.
  std::vector<Write> writes_;
};

// The curve point at t, in the stated order.
V3 CurvePoint(float t, V3 a, V3 b, V3 c) {
  // The difference is rounded before the fused step. Writing this as (first + second) / 2 could
  // change the last bit.
  auto blend = [](float first, float second) { return Fused(second - first, 0.5f, first); };
  // The curve is a quadratic from the midpoint of A to B to the midpoint of B to C, with B as its
  // control point: t = 0 gives m and t = 1 gives n. For x here, m is (0.1 + 1.3) / 2, about 0.7.
  const V3 m{blend(a.x, b.x), blend(a.y, b.y), blend(a.z, b.z)};
  const V3 n{blend(b.x, c.x), blend(b.y, c.y), blend(b.z, c.z)};
  const float u = 1.0f - t;
  auto component = [&](float mm, float nn, float bb) {
    // Only the first term is a plain product; the n term and then the B term are fused onto it.
    // Another order of terms moves the rounding and breaks the bit comparison.
    float p = (u * u) * mm;
    p = Fused(t * t, nn, p);
    return Fused(2.0f * (u * t), bb, p);
  };
  return {component(m.x, n.x, b.x), component(m.y, n.y, b.y), component(m.z, n.z, b.z)};
}

TEST_F(PathCurveTest, TheCurveStepWritesThePointAndDirectionBitForBit) {
  const V3 a{0.1f, 0.2f, 0.3f}, b{1.3f, 0.7f, -0.4f}, c{2.9f, 1.1f, 0.35f};
  const uint32_t pa = Point(0, a), pb = Point(1, b), pc = Point(2, c);
  struct Case {
    float t, s, answer;
  };
  // The answer is t + s held to 1: 0.9 + 0.25 = 1.15 becomes 1. The first sum is left as a float
  // addition so that it rounds as one.
  const Case cases[] = {
      {0.3f, 0.15f, 0.3f + 0.15f},
      {0.0f, 0.01f, 0.01f},  // the start is in range
      {0.9f, 0.25f, 1.0f},   // past the end: exactly 1
  };
  for (const Case& k : cases) {
    writes_.clear();
    // x carries t and y carries s. The expected values take no account of the 99 in z, so a call
    // that used it would not match them.
    const uint32_t params = PlantVector(kConstants, k.t, k.s, 99.0f);
    EXPECT_EQ(CallFunction(250, kStepAlongCurve,
                           {{kTypeVariable, 7},
                            {kTypeVariable, 0x109},
                            IntArg(static_cast<int32_t>(pa)),
                            IntArg(static_cast<int32_t>(pb)),
                            IntArg(static_cast<int32_t>(pc)),
                            VectorArg(params)}),
              AfterArgs(6));
    EXPECT_EQ(ValueType(), 8u);
    EXPECT_EQ(std::bit_cast<uint32_t>(ValueFloat(0)), std::bit_cast<uint32_t>(k.answer)) << k.t;
    const V3 p = CurvePoint(k.t, a, b, c);
    const V3 p1 = CurvePoint(k.answer, a, b, c);
    // The direction runs from the point at the old t to the point at the answered t, so the clamp
    // also sets its far end: in the third case 1, not 1.15.
    const V3 d{p1.x - p.x, p1.y - p.y, p1.z - p.z};
    // The square of x is rounded by itself, then y and z are fused on. Below, the reciprocal is
    // taken once and multiplied in; dividing each component by len would round differently.
    const float len = std::sqrt(Fused(d.z, d.z, Fused(d.y, d.y, d.x * d.x)));
    const float f = 1.0f / len;
    ASSERT_EQ(writes_.size(), 2u);
    EXPECT_EQ(writes_[0].number, 7u);
    ExpectBits(writes_[0].v, p);
    EXPECT_EQ(writes_[1].number, 9u);  // the payload's low byte
    ExpectBits(writes_[1].v, {f * d.x, f * d.y, f * d.z});
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(PathCurveTest, TheCurveStepOutOfRangeWritesNothing) {
  const uint32_t pa = Point(0, {0, 0, 0}), pb = Point(1, {1, 1, 0}), pc = Point(2, {2, 0, 0});
  struct Case {
    float t, s;
    bool missing;
    float answer;
  };
  // NaN has to end up in the out-of-range answers although every ordered comparison with it is
  // false, so a test for "too small or too large" would let it through. The missing point comes
  // with a valid t and s, so -3 can have no other cause.
  const Case cases[] = {
      {1.0f, 0.1f, false, kParameterOut},  // t = 1 is out of range
      {-0.01f, 0.1f, false, kParameterOut},
      {std::nanf(""), 0.1f, false, kParameterOut},
      {0.5f, 0.0f, false, kStepNotPositive},
      {0.5f, -0.1f, false, kStepNotPositive},
      {0.5f, std::nanf(""), false, kStepNotPositive},
      {0.5f, 0.1f, true, kNoPoint},
  };
  for (const Case& k : cases) {
    writes_.clear();
    const uint32_t params = PlantVector(kConstants, k.t, k.s, 0.0f);
    EXPECT_EQ(CallFunction(250, kStepAlongCurve,
                           {{kTypeVariable, 1},
                            {kTypeVariable, 2},
                            IntArg(static_cast<int32_t>(pa)),
                            IntArg(k.missing ? 0 : static_cast<int32_t>(pb)),
                            IntArg(static_cast<int32_t>(pc)),
                            VectorArg(params)}),
              AfterArgs(6));
    EXPECT_EQ(ValueType(), 8u);
    EXPECT_EQ(ValueFloat(0), k.answer) << k.t << " " << k.s;
    EXPECT_TRUE(writes_.empty());
  }
}

TEST_F(PathCurveTest, TheCornerPathByRegion) {
  // A to B along x, B to C along y, the corner at B rounded by 2.
  const uint32_t pa = Point(0, {0, 0, 0}, 1.0f);
  // With w = 2 at a right angle the arc leaves A to B at (8, 0, 0) and meets B to C at (10, 2, 0).
  // The bounds of 1 at A and C cut the ends, which leaves straight ranges of 1 to 8 and 2 to 9.
  const uint32_t pb = Point(1, {10, 0, 0}, 2.0f);
  const uint32_t pc = Point(2, {10, 10, 0}, 1.0f);
  struct Case {
    V3 q;
    float answer;
    bool writes;
    V3 position, direction;
  };
  // Q is measured along both legs. (5, 5, 0) is 5 along each, inside both ranges, and gets no
  // place. (4, 1, 0) is 4 along A to B but only 1 along B to C, so it drops onto the first leg at
  // (4, 0, 0).
  const Case cases[] = {
      {{0.5f, 0.0f, 0.0f}, kNoPoint, false, {}, {}},   // before the start
      {{10.0f, 9.5f, 0.0f}, kPastEnd, false, {}, {}},  // past the end
      {{5.0f, 5.0f, 0.0f}, kInside, false, {}, {}},    // inside both straight ranges
      {{4.0f, 1.0f, 0.0f}, kStepNotPositive, true, {4, 0, 0}, {1, 0, 0}},  // on A to B
      {{11.0f, 5.0f, 0.0f}, 2.0f, true, {10, 5, 0}, {0, 1, 0}},            // on B to C
  };
  for (const Case& k : cases) {
    writes_.clear();
    PlaceOwner(k.q);
    EXPECT_EQ(CallFunction(251, kRoundedCorner,
                           {{kTypeVariable, 3},
                            {kTypeVariable, 4},
                            IntArg(static_cast<int32_t>(pa)),
                            IntArg(static_cast<int32_t>(pb)),
                            IntArg(static_cast<int32_t>(pc))}),
              AfterArgs(5));
    EXPECT_EQ(ValueType(), 8u);
    EXPECT_EQ(ValueFloat(0), k.answer) << k.q.x << " " << k.q.y;
    ASSERT_EQ(writes_.size(), k.writes ? 2u : 0u) << k.q.x << " " << k.q.y;
    if (!k.writes) continue;
    EXPECT_EQ(writes_[0].number, 3u);
    ExpectBits(writes_[0].v, k.position);
    EXPECT_EQ(writes_[1].number, 4u);
    ExpectBits(writes_[1].v, k.direction);
  }
  // Distinct bounds at the two ends (A.w 1, C.w 3): each bounds its own end of the path.
  const uint32_t wide_end = Point(3, {10, 10, 0}, 3.0f);
  struct Bound {
    V3 q;
    float answer;
    size_t writes;
  };
  // Swapped bounds would fail the first two rows: 2 along is past 1 but not past 3, and 2 before C
  // is within 3 but not within 1. The wide end has slot 3 to itself, so pc keeps its bound of 1
  // for the arc below.
  for (const Bound& k : {Bound{{2.0f, 0.5f, 0.0f}, kStepNotPositive, 2},  // 2 along, past A.w
                         Bound{{10.5f, 8.0f, 0.0f}, kPastEnd, 0},          // 2 before C, within C.w
                         Bound{{10.5f, 6.0f, 0.0f}, 2.0f, 2}}) {           // 4 before C
    writes_.clear();
    PlaceOwner(k.q);
    CallFunction(251, kRoundedCorner,
                 {{kTypeVariable, 3},
                  {kTypeVariable, 4},
                  IntArg(static_cast<int32_t>(pa)),
                  IntArg(static_cast<int32_t>(pb)),
                  IntArg(static_cast<int32_t>(wide_end))});
    EXPECT_EQ(ValueFloat(0), k.answer) << k.q.x << " " << k.q.y;
    EXPECT_EQ(writes_.size(), k.writes) << k.q.x << " " << k.q.y;
  }
  // On the arc: centre (8, 2, 0), radius 2; half way round at 45 degrees.
  writes_.clear();
  // Q lies 1.5 beyond the centre in x and 1.5 below it in y, about 2.12 away, and is drawn in to
  // radius 2 at about (9.414, 0.586). The direction is the tangent there, with equal x and y.
  PlaceOwner({9.5f, 0.5f, 0.0f});
  CallFunction(251, kRoundedCorner,
               {{kTypeVariable, 3},
                {kTypeVariable, 4},
                IntArg(static_cast<int32_t>(pa)),
                IntArg(static_cast<int32_t>(pb)),
                IntArg(static_cast<int32_t>(pc))});
  EXPECT_NEAR(ValueFloat(0), 0.5f, 1e-6f);
  ASSERT_EQ(writes_.size(), 2u);
  const float h = std::sqrt(0.5f);
  EXPECT_NEAR(writes_[0].v.x, 8.0f + 2.0f * h, 1e-5f);
  EXPECT_NEAR(writes_[0].v.y, 2.0f - 2.0f * h, 1e-5f);
  EXPECT_NEAR(writes_[0].v.z, 0.0f, 1e-6f);
  EXPECT_NEAR(writes_[1].v.x, h, 1e-6f);
  EXPECT_NEAR(writes_[1].v.y, h, 1e-6f);
  // A missing point comes before any geometry.
  writes_.clear();
  // Q still stands beside the arc, so with a valid B this call would answer 0.5 and write twice.
  CallFunction(251, kRoundedCorner,
               {{kTypeVariable, 3},
                {kTypeVariable, 4},
                IntArg(static_cast<int32_t>(pa)),
                IntArg(0),
                IntArg(static_cast<int32_t>(pc))});
  EXPECT_EQ(ValueFloat(0), kCornerNoPoint);
  EXPECT_TRUE(writes_.empty());
  // A point address of 0 counts as missing without an error, unlike an address outside guest
  // memory, which is reported.
  EXPECT_TRUE(errors().empty());
}

TEST_F(PathCurveTest, ThreePointsInLine) {
  const uint32_t pa = Point(0, {0, 0, 0}, 1.0f);
  const uint32_t pc = Point(2, {20, 0, 0}, 1.0f);
  struct Case {
    float corner;
    V3 q;
    float answer;
    V3 position;
  };
  // Both legs run along (1, 0, 0), so they span no plane in which to turn. In the first row B.w is
  // 0 and could not serve as a divisor, yet the answer must be exactly 0. In the second, Q is 1
  // before B but the position written is 2 past it, at the distance B.w.
  const Case cases[] = {
      {0.0f, {10, 0, 0}, 0.0f, {10, 0, 0}},  // no radius: B itself and K0
      {2.0f, {9, 0, 0}, 0.25f, {12, 0, 0}},  // (Q - E1) . U / (KWeight B.w)
  };
  for (const Case& k : cases) {
    writes_.clear();
    const uint32_t pb = Point(1, {10, 0, 0}, k.corner);
    PlaceOwner(k.q);
    CallFunction(251, kRoundedCorner,
                 {{kTypeVariable, 3},
                  {kTypeVariable, 4},
                  IntArg(static_cast<int32_t>(pa)),
                  IntArg(static_cast<int32_t>(pb)),
                  IntArg(static_cast<int32_t>(pc))});
    EXPECT_EQ(ValueFloat(0), k.answer) << k.corner;
    ASSERT_EQ(writes_.size(), 2u);
    ExpectBits(writes_[0].v, k.position);
    ExpectBits(writes_[1].v, {1, 0, 0});
  }
}

TEST_F(PathCurveTest, ATargetWithoutATransformHasNoPlaceOnTheCornerPath) {
  const uint32_t pa = Point(0, {0, 0, 0}, 1.0f);
  const uint32_t pb = Point(1, {10, 0, 0}, 2.0f);
  const uint32_t pc = Point(2, {10, 10, 0}, 1.0f);
  // The three points are valid, so the answer comes from the zero pointer alone. It is the same 11
  // that a missing point gives.
  PlantU32(kOwner + 36, 0);
  EXPECT_EQ(CallFunction(251, kRoundedCorner,
                         {{kTypeVariable, 3},
                          {kTypeVariable, 4},
                          IntArg(static_cast<int32_t>(pa)),
                          IntArg(static_cast<int32_t>(pb)),
                          IntArg(static_cast<int32_t>(pc))}),
            AfterArgs(5));
  EXPECT_EQ(ValueType(), 8u);
  EXPECT_EQ(ValueFloat(0), kCornerNoPoint);
  EXPECT_TRUE(writes_.empty());
}

// A point a script names outside guest memory is reported (76) and counts as missing: nothing is
// read through it and no variable is written.
TEST_F(PathCurveTest, APointOutsideGuestMemoryIsMissing) {
  const uint32_t pa = Point(0, {0, 0, 0}, 1.0f);
  const uint32_t pb = Point(1, {10, 0, 0}, 2.0f);
  const uint32_t pc = Point(2, {10, 10, 0}, 1.0f);
  const uint32_t params = PlantVector(kConstants, 0.5f, 0.1f, 0.0f);
  // With three valid points, this place and the t and s above would make both calls write, so an
  // empty writes_ is due to the forged point.
  PlaceOwner({4, 1, 0});
  // From 0xFFFFFFF8 only 8 bytes remain below the top of the 32-bit range, so the z of such a
  // point would wrap round to address 0.
  for (const uint32_t forged : {0x9F000000u, 0xFFFFFFF8u}) {
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(testing::Message() << std::hex << forged << " point " << k);
      const uint32_t p[3] = {k == 0 ? forged : pa, k == 1 ? forged : pb, k == 2 ? forged : pc};
      writes_.clear();
      // The error list keeps growing over the loop, so the new entries are found from its size
      // before the calls. Each call must add exactly one.
      const size_t reported = errors().size();
      EXPECT_EQ(CallFunction(250, kStepAlongCurve,
                             {{kTypeVariable, 1},
                              {kTypeVariable, 2},
                              IntArg(static_cast<int32_t>(p[0])),
                              IntArg(static_cast<int32_t>(p[1])),
                              IntArg(static_cast<int32_t>(p[2])),
                              VectorArg(params)}),
                AfterArgs(6));
      EXPECT_EQ(ValueFloat(0), kNoPoint);
      EXPECT_EQ(CallFunction(251, kRoundedCorner,
                             {{kTypeVariable, 3},
                              {kTypeVariable, 4},
                              IntArg(static_cast<int32_t>(p[0])),
                              IntArg(static_cast<int32_t>(p[1])),
                              IntArg(static_cast<int32_t>(p[2]))}),
                AfterArgs(5));
      EXPECT_EQ(ValueFloat(0), kCornerNoPoint);
      EXPECT_TRUE(writes_.empty());
      ASSERT_EQ(errors().size(), reported + 2);
      EXPECT_EQ(errors()[reported], 76);
      EXPECT_EQ(errors()[reported + 1], 76);
    }
  }
}

}  // namespace
}  // namespace tavo::test::script
