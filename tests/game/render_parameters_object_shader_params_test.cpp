// The object shader-parameter block: its five floats from the inputs, the ring that hands an
// equal block out again and wraps, the flicker values (also with the start-up's), and the render
// context's switches.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

#include "render/parameters/parameters_api.h"
#include "support/guest_test.h"

namespace tavo::render::parameters::test {
namespace {

constexpr uint32_t kContextCell = 0x82C42194;
constexpr uint32_t kContext = 0x39000000;
constexpr uint32_t kBlock = kContext + 0x5A6B0;
constexpr uint32_t kAux = kContext + 0x5A6B4;
constexpr uint32_t kEnabled = kContext + 0x5A6B8;
constexpr uint32_t kColour = 0x39100000;
constexpr uint32_t kOut = 0x39100100;

constexpr uint32_t kRingCursor = 0x82CAA100;
constexpr uint32_t kRingEnd = 0x82CAA104;
constexpr uint32_t kFlickerCounter = 0x8288B3E6;
constexpr uint32_t kFlickerA = 0x82CAA110;
constexpr uint32_t kFlickerDSpan = 0x82CAA114;
constexpr uint32_t kFlickerDBase = 0x82CAA118;
constexpr uint32_t kFlickerCSpan = 0x82CAA11C;
constexpr uint32_t kFlickerCBase = 0x82CAA120;
constexpr uint32_t kRing = 0x82CAA200;
constexpr uint32_t kRecordSize = 36;

constexpr float kLower = 0.0f;  // the image's 0.0: the lower bound
constexpr float kUpper = 1.0f;  // the image's 1.0: the upper bound and the unit fill

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

struct Inputs {
  float a, b, c, d, e;
};

class ObjectShaderParamsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kContext, 0x60000);
    Commit(kColour, 0x1000);
    PlantU32(kContextCell, kContext);
    PlantFloat(0x82005390, kLower);
    PlantFloat(0x82005388, kUpper);
    PlantFloat(0x82009F18, 1.0f / 32768.0f);  // random integer to fraction
    PlantFloat(kFlickerA, 0.25f);
    PlantFloat(kFlickerDSpan, 2.0f);
    PlantFloat(kFlickerDBase, 1.0f);
    PlantFloat(kFlickerCSpan, 4.0f);
    PlantFloat(kFlickerCBase, -1.0f);
    SetColour(0x3F800000, 0x3F000000, 0x3E800000, 0x3F400000);
    InstallRegisteredFunctions();
  }

  void SetColour(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    PlantU32(kColour, r);
    PlantU32(kColour + 4, g);
    PlantU32(kColour + 8, b);
    PlantU32(kColour + 12, a);
  }
  void Apply(const Inputs& in) {
    ApplyGlobalShaderParams(vdk::GuestPtr<vdk::be_u32>(kColour), in.a, in.b, in.c, in.d, in.e);
  }
  uint32_t Block() const { return ReadU32(kBlock); }
  float P(uint32_t n) const { return ReadFloat(Block() + 4 * n); }
  uint32_t Slot(uint32_t n) const { return kRing + n * kRecordSize; }
  uint32_t SlotCount() const { return (ReadU32(kRingEnd) - kRing) / kRecordSize; }
};

struct FillCase {
  const char* name;
  Inputs in;
  float p0, p1, p2, p3, p4;
};

TEST_F(ObjectShaderParamsTest, TheBlockHoldsTheRangePairTheThirdValueAndTheClampedPair) {
  const FillCase cases[] = {
      {"b above d, p1 above e", {0.5f, 5, 0.5f, 3, 4}, 3, 5, 3, 0.5f, 0.5f},
      {"b below d", {0.5f, 3, 0.5f, 5, 4}, 3, 5, 5, 0.5f, 0.5f},
      {"b equal to d above e", {0.5f, 2, 0.5f, 2, 1}, 2, 2, 2, 0.5f, 0.5f},
      {"b equal to d not above e", {0.5f, 2, 0.5f, 2, 2}, 2, 2, 2, 0.5f, 0.5f},
      {"p1 below e", {0.5f, 1, 0.5f, 2, 7}, 1, 2, 7, 0.5f, 0.5f},
      {"a and c below the lower bound", {-3, 1, -0.5f, 2, 0}, 1, 2, 2, kLower, kLower},
      {"a and c above the upper bound", {9, 1, 1.5f, 2, 0}, 1, 2, 2, kUpper, kUpper},
      {"a and c on the bounds", {kLower, 1, kUpper, 2, 0}, 1, 2, 2, kLower, kUpper},
  };
  for (const FillCase& c : cases) {
    Apply(c.in);
    EXPECT_EQ(P(0), c.p0) << c.name;
    EXPECT_EQ(P(1), c.p1) << c.name;
    EXPECT_EQ(P(2), c.p2) << c.name;
    EXPECT_EQ(P(3), c.p3) << c.name;
    EXPECT_EQ(P(4), c.p4) << c.name;
    EXPECT_EQ(ReadU32(Block() + 20), 0x3F800000u) << c.name;
    EXPECT_EQ(ReadU32(Block() + 32), 0x3F400000u) << c.name;
  }
}

TEST_F(ObjectShaderParamsTest, NotANumberTakesTheUnorderedWays) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Apply({nan, nan, nan, 2, 1});
  EXPECT_TRUE(std::isnan(P(0)));  // b > d does not hold: p0 = b, p1 = d
  EXPECT_EQ(P(1), 2.0f);
  EXPECT_EQ(P(2), 2.0f);  // 2 > 1
  EXPECT_TRUE(std::isnan(P(3)));  // passes the clamp unchanged
  EXPECT_TRUE(std::isnan(P(4)));
  Apply({0, 1, 0, 3, nan});
  EXPECT_TRUE(std::isnan(P(2)));  // 3 > NaN does not hold: p2 = e
}

TEST_F(ObjectShaderParamsTest, TheColourWordsAreCopiedAsTheyAre) {
  SetColour(0x7F800001, 0xFFFFFFFF, 0x80000000, 0x12345678);  // a signalling NaN among them
  Apply({0, 1, 0, 2, 0});
  EXPECT_EQ(ReadU32(Block() + 20), 0x7F800001u);
  EXPECT_EQ(ReadU32(Block() + 24), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(Block() + 28), 0x80000000u);
  EXPECT_EQ(ReadU32(Block() + 32), 0x12345678u);
}

TEST_F(ObjectShaderParamsTest, AnEqualBlockIsHandedOutAgainAndTheCursorStays) {
  Apply({0.5f, 1, 0.5f, 2, 0});
  EXPECT_EQ(Block(), Slot(0));
  EXPECT_EQ(ReadU32(kRingCursor), Slot(1));
  Apply({0.5f, 1, 0.5f, 2, 0});
  EXPECT_EQ(Block(), Slot(0));
  EXPECT_EQ(ReadU32(kRingCursor), Slot(1));
  Apply({0.5f, 1, 0.5f, 3, 0});
  EXPECT_EQ(Block(), Slot(1));
  EXPECT_EQ(ReadU32(kRingCursor), Slot(2));
  Apply({0.5f, 1, 0.5f, 2, 0});  // the first block again, behind the second
  EXPECT_EQ(Block(), Slot(0));
  EXPECT_EQ(ReadU32(kRingCursor), Slot(2));
}

TEST_F(ObjectShaderParamsTest, BlocksThatDifferOnlyInTheirBitsAreDifferent) {
  Apply({0.5f, 0.0f, 0.5f, 2, 0});
  Apply({0.5f, -0.0f, 0.5f, 2, 0});  // -0.0 == 0.0, but not bit for bit
  EXPECT_EQ(Block(), Slot(1));
  EXPECT_EQ(ReadU32(Slot(1)), Bits(-0.0f));
}

TEST_F(ObjectShaderParamsTest, TheRingWrapsAndItsFirstSlotIsCommittedWithoutComparing) {
  Apply({0, 0, 0, 1, 0});
  const uint32_t slots = SlotCount();
  ASSERT_GE(slots, 2u);
  for (uint32_t i = 1; i < slots; ++i) Apply({0, 0, 0, static_cast<float>(i + 1), 0});
  EXPECT_EQ(Block(), Slot(slots - 1));
  EXPECT_EQ(ReadU32(kRingCursor), Slot(0));  // back to the first slot
  Apply({0, 0, 0, 2, 0});  // equal to the record in slot 1, yet built into slot 0
  EXPECT_EQ(Block(), Slot(0));
  EXPECT_EQ(ReadU32(kRingCursor), Slot(1));
  EXPECT_EQ(ReadFloat(Slot(0) + 4), 2.0f);
  Apply({0, 0, 0, 2, 0});  // now found in slot 0
  EXPECT_EQ(Block(), Slot(0));
  EXPECT_EQ(ReadU32(kRingCursor), Slot(1));
}

TEST_F(ObjectShaderParamsTest, FlickerDrawsTheRangeFromTwoRandomNumbersAndFillsTheColour) {
  PlantU8(kFlickerCounter, 3);
  vdk::crt::Srand(12345);
  uint32_t seed = 12345;
  const auto rand = [&seed] {
    seed = seed * 214013u + 2531011u;
    return static_cast<float>((seed >> 16) & 0x7FFF);
  };
  const float d = rand() / 32768.0f * 2.0f + 1.0f;  // exact in single precision
  const float c = rand() / 32768.0f * 4.0f - 1.0f;
  Apply({0.9f, 7, 0.9f, 9, 1.5f});  // a, b, c and d replaced, e kept
  EXPECT_EQ(P(0), kLower);  // the smaller of the lower bound and d (d >= 1)
  EXPECT_EQ(P(1), d);
  EXPECT_EQ(P(2), d > 1.5f ? d : 1.5f);
  EXPECT_EQ(P(3), 0.25f);
  const float clamped_c = c < kLower ? kLower : (c > kUpper ? kUpper : c);
  EXPECT_EQ(P(4), clamped_c);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadFloat(Block() + 20 + 4 * i), 1.0f) << i;
  EXPECT_EQ(vdk::crt::RandSeed(), seed);  // two numbers drawn
}

TEST_F(ObjectShaderParamsTest, FlickerValuesAreEachOneFusedMultiplyAdd) {
  // Bases that nearly cancel the products, so that a rounded product shows in the sum.
  PlantU8(kFlickerCounter, 1);
  PlantFloat(kFlickerDSpan, 0.1f);
  PlantFloat(kFlickerDBase, -0.05f);
  PlantFloat(kFlickerCSpan, 0.1f);
  PlantFloat(kFlickerCBase, 0.05f);
  vdk::crt::Srand(1);
  uint32_t seed = 1;
  const auto rand = [&seed] {
    seed = seed * 214013u + 2531011u;
    return static_cast<float>((seed >> 16) & 0x7FFF) / 32768.0f;  // exact
  };
  uint32_t rounded_apart = 0;  // calls where a rounded product would give another value
  for (int call = 0; call < 64; ++call) {
    const float u1 = rand();
    const float u2 = rand();
    const float d = std::fmaf(u1, 0.1f, -0.05f);
    const float c = std::fmaf(u2, 0.1f, 0.05f);  // within the bounds
    if (d != u1 * 0.1f - 0.05f || c != u2 * 0.1f + 0.05f) ++rounded_apart;
    Apply({0, 0, 0, 0, 0});
    EXPECT_EQ(P(0), d < kLower ? d : kLower) << call;  // the range pair of the lower bound and d
    EXPECT_EQ(P(1), d < kLower ? kLower : d) << call;
    EXPECT_EQ(P(4), c) << call;
  }
  EXPECT_GT(rounded_apart, 0u);
}

TEST_F(ObjectShaderParamsTest, FlickerValuesAreDrawnAnewOnEveryCall) {
  PlantU8(kFlickerCounter, 1);
  vdk::crt::Srand(7);
  Apply({0, 0, 0, 0, 0});
  Apply({0, 0, 0, 0, 0});
  EXPECT_EQ(Block(), Slot(1));
  EXPECT_NE(ReadU32(Slot(0) + 4), ReadU32(Slot(1) + 4));
}

// With the values the renderer's start-up writes the flicker varies the far range and the fifth
// value inside their bounds, keeps the near range at the lower bound and the first value at half.
TEST_F(ObjectShaderParamsTest, TheStartUpFlickerValuesVaryInsideTheirBounds) {
  SetRenderParameterConstants();
  PlantU8(kFlickerCounter, 1);
  vdk::crt::Srand(99);
  float lowest = 1e9f, highest = -1e9f;
  for (int call = 0; call < 50; ++call) {
    Apply({0.9f, 7, 0.9f, 9, 1.5f});
    EXPECT_EQ(P(0), kLower) << call;
    EXPECT_GE(P(1), 50.0f) << call;
    EXPECT_LT(P(1), 150.0f) << call;
    EXPECT_EQ(P(2), P(1)) << call;  // the far range beyond e
    EXPECT_EQ(P(3), 0.5f) << call;
    EXPECT_GE(P(4), 0.25f) << call;
    EXPECT_LT(P(4), 0.75f) << call;
    lowest = std::min(lowest, P(1));
    highest = std::max(highest, P(1));
  }
  EXPECT_GT(highest - lowest, 10.0f);  // it flickers
}

TEST_F(ObjectShaderParamsTest, TheSwitchesSetAndClearTheContextWords) {
  PlantU32(kBlock, Slot(4));
  PlantU32(kAux, 0x1234);
  kEnableObjectShaderParams();
  EXPECT_EQ(ReadU32(kEnabled), 1u);
  EXPECT_EQ(ReadU32(kBlock), Slot(4));  // the block pointer is not touched
  EXPECT_EQ(ReadU32(kAux), 0x1234u);
  kDisableObjectShaderParams();
  EXPECT_EQ(ReadU32(kEnabled), 0u);
  EXPECT_EQ(ReadU32(kBlock), 0u);
  EXPECT_EQ(ReadU32(kAux), 0u);
}

TEST_F(ObjectShaderParamsTest, TheBlockIsReadBackAsItsRangeAndColour) {
  SetColour(0x11111111, 0x22222222, 0x33333333, 0x7F800001);
  Apply({0.5f, 4, 0.5f, 3, 0});
  GetObjectShaderParams(vdk::GuestPtr<vdk::be_u32>(kOut), vdk::GuestPtr<vdk::be_u32>(kOut + 4),
                        vdk::GuestPtr<vdk::be_u32>(kOut + 8));
  EXPECT_EQ(ReadFloat(kOut), 3.0f);
  EXPECT_EQ(ReadFloat(kOut + 4), 4.0f);
  const std::vector<uint32_t> colour = {ReadU32(kOut + 8), ReadU32(kOut + 12), ReadU32(kOut + 16),
                                        ReadU32(kOut + 20)};
  EXPECT_EQ(colour, (std::vector<uint32_t>{0x11111111, 0x22222222, 0x33333333, 0x7F800001}));
}

}  // namespace
}  // namespace tavo::render::parameters::test
