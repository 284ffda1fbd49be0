// The decals: adding (with the replacement of the most faded), fading and drawing.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/particles/decals/decals_api.h"
#include "effects/particles/particles_api.h"
#include "effects/particles/particles_tuning.h"
#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace {

namespace particles = tavo::effects::particles;
namespace passes = tavo::render::passes;

// The list holds 100 decals, so it ends at kList + 5600. In a record the centre is at +0, one
// in-plane axis at +16, the other at +32, the material word at +48 and the fade at +52.
constexpr uint32_t kList = 0x82C19760;  // 56-byte decals
constexpr uint32_t kCount = 0x8288B478;
constexpr uint32_t kFrameDelta = 0x8288B414;
constexpr uint32_t kRateK = 0x820092EC;
constexpr uint32_t kVectors = 0x82C50000;
constexpr uint32_t kView = 0x82C50200;

uint32_t Decal(uint32_t i) { return kList + 56 * i; }
// Packs two floats into one 64-bit argument, a in the high half. The widening to uint64_t must
// come before the shift, since shifting a 32-bit value by 32 bits is undefined.
uint64_t Pair(float a, float b) {
  return (uint64_t{std::bit_cast<uint32_t>(a)} << 32) | std::bit_cast<uint32_t>(b);
}

class EffectsParticlesDecalsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    // The cross product of the vector routines: out = a x b, then 1.0.
    RegisterDouble(particles::kEffectCrossProduct, [this](uint32_t out, uint32_t a, uint32_t b) {
      // Both inputs are read in full before out is written, so the result stays right even if out
      // is the address of a or b.
      const float ax = ReadFloat(a), ay = ReadFloat(a + 4), az = ReadFloat(a + 8);
      const float bx = ReadFloat(b), by = ReadFloat(b + 4), bz = ReadFloat(b + 8);
      PlantFloat(out, ay * bz - az * by);
      PlantFloat(out + 4, az * bx - ax * bz);
      PlantFloat(out + 8, ax * by - ay * bx);
      PlantFloat(out + 12, 1.0f);
    });
  }
  // Slots are 16 bytes apart but 12 bytes are written, so the fourth component keeps its old
  // value. A second call for the same slot overwrites the first vector.
  uint32_t Vec(uint32_t slot, float x, float y, float z) {
    const uint32_t a = kVectors + 16 * slot;
    PlantFloat(a, x);
    PlantFloat(a + 4, y);
    PlantFloat(a + 8, z);
    return a;
  }
  // The comparison is exact, which the small whole numbers allow, and -0.0 counts as equal to 0.0,
  // so the sign of a zero left by a cross product does not matter.
  void ExpectVec(uint32_t a, float x, float y, float z) {
    EXPECT_EQ(ReadFloat(a), x);
    EXPECT_EQ(ReadFloat(a + 4), y);
    EXPECT_EQ(ReadFloat(a + 8), z);
  }
  // The position (1, 2, 3) and the normal stay fixed. The normal travels as two packed pairs, (0,
  // 0) and (1, 0), which give x = 0, y = 0, z = 1.
  void Add(float dx, float dy, float dz, uint32_t material) {
    particles::kEmitEffect4608(Vec(0, 1, 2, 3), Vec(1, dx, dy, dz), Pair(0.0f, 0.0f),
                               Pair(1.0f, 0.0f), material);
  }
};

TEST_F(EffectsParticlesDecalsTest, EachSecondNameReachesItsEntry) {
  static_assert(particles::kAddDecal.kAddress == 0x8218B640);
  static_assert(particles::kFadeDecals.kAddress == 0x8218B868);
  static_assert(particles::kDrawDecals.kAddress == 0x8218B938);
  particles::kAddDecal(Vec(0, 1, 2, 3), Vec(1, 1, 0, 0), Pair(0.0f, 0.0f), Pair(1.0f, 0.0f), 9);
  EXPECT_EQ(ReadU32(kCount), 1u);
}

TEST_F(EffectsParticlesDecalsTest, AddedDecalLiesInThePlaneOnTheDirectionsSide) {
  // Normal (0, 0, 1); direction (1, 0, 1): A = d x n = (0, -1, 0); S = A x n = (-1, 0, 0);
  // S . d = -1, so B = -S = (1, 0, 0).
  Add(1, 0, 1, 0x44);
  const uint32_t d = Decal(0);
  ExpectVec(d, 1, 2, 3);
  EXPECT_EQ(ReadFloat(d + 12), 1.0f);
  ExpectVec(d + 16, 1, 0, 0);
  // The cross product double leaves 1.0 in the fourth component, so 0.0 here shows that the record
  // does not simply keep that result.
  EXPECT_EQ(ReadFloat(d + 28), 0.0f);
  ExpectVec(d + 32, 0, -1, 0);
  EXPECT_EQ(ReadU32(d + 48), 0x44u);
  // A new decal starts unfaded at 1.0, and fading lowers this value.
  EXPECT_EQ(ReadFloat(d + 52), 1.0f);
  EXPECT_EQ(ReadU32(kCount), 1u);
  // Direction (-1, 0, 0): A = (0, 1, 0), S = (1, 0, 0), S . d = -1: B = (-1, 0, 0).
  Add(-1, 0, 0, 0x45);
  ExpectVec(Decal(1) + 16, -1, 0, 0);
  // Below the plane: direction (1, 0, -1) still gives B = (1, 0, 0).
  Add(1, 0, -1, 0x46);
  ExpectVec(Decal(2) + 16, 1, 0, 0);
  // Parallel to the normal: both axes zero.
  Add(0, 0, 2, 0x47);
  // (0, 0, 2) x (0, 0, 1) is zero, so the second product is zero as well. The decal still takes a
  // slot, with zero axes instead of NaN.
  ExpectVec(Decal(3) + 16, 0, 0, 0);
  ExpectVec(Decal(3) + 32, 0, 0, 0);
  EXPECT_EQ(ReadU32(kCount), 4u);
}

TEST_F(EffectsParticlesDecalsTest, FullPoolReplacesTheFirstOfTheMostFaded) {
  PlantU32(kCount, 100);
  // With the count at 100 there is no free slot, so adding must overwrite the record with the
  // lowest fade.
  for (uint32_t i = 0; i < 100; ++i) PlantFloat(Decal(i) + 52, 0.5f);
  Add(1, 0, 0, 0x50);
  EXPECT_EQ(ReadU32(Decal(0) + 48), 0x50u);  // all equal: record 0
  // The replacement gave record 0 a fade of 1.0, so it is set back to 0.5. Records 37 and 60 then
  // tie at 0.1, and the lower index wins.
  PlantFloat(Decal(0) + 52, 0.5f);
  PlantFloat(Decal(37) + 52, 0.1f);
  PlantFloat(Decal(60) + 52, 0.1f);
  Add(1, 0, 0, 0x51);
  EXPECT_EQ(ReadU32(Decal(37) + 48), 0x51u);
  EXPECT_EQ(ReadU32(kCount), 100u);
  // A count word past the pool counts as full; nothing is written past record 99.
  PlantU32(kCount, 5000);
  // 5600 is 100 * 56, the first byte past the list. The copy must be taken before the add to show
  // a stray write.
  const std::vector<uint8_t> after = ReadBytes(kList + 5600, 64);
  Add(1, 0, 0, 0x52);
  // Record 37 went back to 1.0 when it was replaced, which leaves record 60 as the lowest.
  EXPECT_EQ(ReadU32(Decal(60) + 48), 0x52u);  // the faded one left
  EXPECT_EQ(ReadBytes(kList + 5600, 64), after);
  EXPECT_EQ(ReadU32(kCount), 5000u);
}

TEST_F(EffectsParticlesDecalsTest, FadingLowersOnlyFadesAboveTheFloor) {
  PlantFloat(kFrameDelta, 2.0f);
  PlantFloat(kRateK, 0.25f);  // step 0.5
  // With a step of 0.5 the first fade goes from 1.0 to 0.5 and the third from 0.25 to -0.25. The
  // floor is tested before the subtraction, so a fade can end below it once and then stays there.
  const float fades[] = {1.0f, 0.0f, 0.25f, -1.0f, 0.75f};
  for (uint32_t i = 0; i < 5; ++i) PlantFloat(Decal(i) + 52, fades[i]);
  PlantU32(kCount, 4);
  particles::kUpdateEffectLists();
  EXPECT_EQ(ReadFloat(Decal(0) + 52), 0.5f);
  EXPECT_EQ(ReadFloat(Decal(1) + 52), 0.0f);    // equal to the floor: kept
  EXPECT_EQ(ReadFloat(Decal(2) + 52), -0.25f);  // not clamped
  EXPECT_EQ(ReadFloat(Decal(3) + 52), -1.0f);
  EXPECT_EQ(ReadFloat(Decal(4) + 52), 0.75f);   // beyond the count
  // A count past the pool fades the 100 records only.
  PlantFloat(kList + 5600 + 52, 1.0f);
  PlantU32(kCount, 0xFFFFFFFF);
  particles::kUpdateEffectLists();
  EXPECT_EQ(ReadFloat(Decal(4) + 52), 0.25f);
  EXPECT_EQ(ReadFloat(kList + 5600 + 52), 1.0f);
}

// One quad draw as the double saw it, plus the alpha in force at that moment. The field order
// matters because the tests fill it by position.
struct QuadDraw {
  uint32_t centre, material;
  float a, b;
  uint32_t view;
  int64_t frame;
  uint32_t axis_a, axis_b;
  float alpha;
  bool operator==(const QuadDraw&) const = default;
};

TEST_F(EffectsParticlesDecalsTest, DrawingScalesTheAlphaByTheFadeAndRestoresIt) {
  std::vector<float> alphas;
  std::vector<QuadDraw> draws;
  RegisterDouble(passes::kSetRenderAlpha, [&](double a) { alphas.push_back(static_cast<float>(a)); });
  RegisterDouble(passes::kDrawMaterialOrientedQuad,
                 [&](uint32_t c, uint32_t m, float a, float b, uint32_t v, int64_t f, uint32_t x,
                     uint32_t y) -> uint32_t {
                   // The last alpha recorded is paired with the draw, so drawing code must set an
                   // alpha before its first quad.
                   draws.push_back({c, m, a, b, v, f, x, y, alphas.back()});
                   return 0;
                 });
  particles::kDrawFadeEffectList(kView);
  // An empty list still sets the base alpha once, without a draw.
  EXPECT_EQ(alphas, std::vector<float>{particles::tuning::kE11});
  EXPECT_TRUE(draws.empty());

  PlantU32(kCount, 3);
  PlantFloat(Decal(0) + 52, 0.5f);
  PlantU32(Decal(0) + 48, 0x70);
  PlantFloat(Decal(1) + 52, 0.0f);
  // A comparison with NaN is false, so this record is skipped like the one at zero.
  PlantFloat(Decal(2) + 52, std::nanf(""));
  alphas.clear();
  particles::kDrawFadeEffectList(kView);
  const float e14 = particles::tuning::kE14;
  const float e11 = particles::tuning::kE11;
  EXPECT_EQ(draws, (std::vector<QuadDraw>{{Decal(0), 0x70, e14, e14, kView, 1, Decal(0) + 32,
                                           Decal(0) + 16, e11 * 0.5f}}));
  // The two skipped records set no alpha: one call scales it for record 0 and one restores it at
  // the end.
  EXPECT_EQ(alphas, (std::vector<float>{e11 * 0.5f, e11}));
}

// The count is read again after every draw, and never past the 100 records: a draw that raises
// the count brings the next records in; a count word past the list stops at record 99.
TEST_F(EffectsParticlesDecalsTest, DrawingRereadsTheCountAndStopsAtTheListsEnd) {
  std::vector<uint32_t> drawn;
  bool raise = true;
  RegisterDouble(passes::kSetRenderAlpha, [](double) {});
  RegisterDouble(passes::kDrawMaterialOrientedQuad,
                 [&](uint32_t c, uint32_t, float, float, uint32_t, int64_t, uint32_t,
                     uint32_t) -> uint32_t {
                   drawn.push_back((c - kList) / 56);
                   if (raise) PlantU32(kCount, 3);
                   raise = false;
                   return 0;
                 });
  // Record 100 lies past the list but gets a visible fade, so drawing it would show up in drawn.
  for (uint32_t i = 0; i < 101; ++i) PlantFloat(Decal(i) + 52, 1.0f);
  PlantU32(kCount, 1);
  particles::kDrawFadeEffectList(kView);
  EXPECT_EQ(drawn, (std::vector<uint32_t>{0, 1, 2}));
  for (uint32_t count : {100u, 101u, 5000u, 0xFFFFFFFFu}) {
    drawn.clear();
    PlantU32(kCount, count);
    PlantFloat(Decal(0) + 52, 0.0f);  // keeps the count as planted
    particles::kDrawFadeEffectList(kView);
    // Record 0 is at zero and is skipped, which leaves records 1 to 99, so 99 draws. The assert
    // stops the test before back() could run on an empty vector.
    ASSERT_EQ(drawn.size(), 99u) << count;
    EXPECT_EQ(drawn.back(), 99u);
  }
}

// Clearing resets the count alone. The old record contents stay in memory until a later add
// overwrites them.
TEST_F(EffectsParticlesDecalsTest, ClearingFreesEverySlot) {
  PlantU32(kCount, 57);
  PlantU32(Decal(3) + 48, 0x99);
  particles::ClearDecals();
  EXPECT_EQ(ReadU32(kCount), 0u);
  EXPECT_EQ(ReadU32(Decal(3) + 48), 0x99u);
}

}  // namespace
