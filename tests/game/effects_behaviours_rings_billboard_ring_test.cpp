// The billboard ring (id 13): set-up through the factory (70 draws of rand in order), the
// update's ageing and finish, and the draw before and past the age limit.
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

#include "effects/behaviours/rings/rings_api.h"
#include "effects_behaviours_rings_fixture.h"

namespace tavo::test {
namespace {

class EffectsBehavioursRingsBillboardTest : public EffectsBehavioursRingsFixture {
 protected:
  static constexpr float kRandomScale = 1.0f / 32768.0f;

  void SetUp() override {
    EffectsBehavioursRingsFixture::SetUp();
    PlantFloat(0x82005D9C, 4.0f);  // x, z range
    PlantFloat(0x82009F18, kRandomScale);
    PlantFloat(0x820056A4, 2.0f);    // x, z bias
    PlantFloat(0x82009D84, 3.0f);    // y range, size bias
    PlantFloat(0x82009990, 2.0f);    // y bias; the draw's age limit
    PlantFloat(0x8200FA88, 5.0f);    // size range
    PlantFloat(0x820093B4, 100.0f);  // alpha reduction range
    PlantFloat(0x8200F400, 0.6f);    // the update's age limit
    PlantFloat(0x8200FA9C, 1.0f);
    PlantFloat(0x8200FA98, 1.0f);
    PlantFloat(0x8200FA90, 1.0f);
    PlantFloat(0x8200FA94, 1.0f);
    PlantFloat(0x8200FA8C, 32.0f);
    PlantVec(kDirection, {0.0f, 0.0f, 1.0f});
  }

  // The 70 values the set-up computes, from rand() seeded as the fixture seeds it.
  struct Layout {
    Vec offsets[14];
    float sizes[14];
    float reductions[14];
  };
  static Layout ExpectedLayout() {
    vdk::crt::Srand(1);
    auto next = [] { return static_cast<float>(vdk::crt::Rand()); };
    Layout l{};
    for (int i = 0; i < 14; ++i) {
      l.offsets[i].x = (next() * 4.0f) * kRandomScale - 2.0f;
      l.offsets[i].y = (next() * 3.0f) * kRandomScale - 2.0f;
      l.offsets[i].z = (next() * 4.0f) * kRandomScale - 2.0f;
      l.sizes[i] = (next() * 5.0f) * kRandomScale + 3.0f;
      l.reductions[i] = (next() * 100.0f) * kRandomScale;
    }
    vdk::crt::Srand(1);
    return l;
  }
};

TEST_F(EffectsBehavioursRingsBillboardTest, SetUpThroughTheFactoryLaysOutFourteenSprites) {
  const Layout expected = ExpectedLayout();
  const uint32_t handle = Spawn(13, kPosition, kDirection, kMaterial, 0.0f);
  ASSERT_NE(handle, 0u);
  const uint32_t o = AddressOf(handle);
  EXPECT_EQ(ReadU32(o), 0x8200FA74u);
  EXPECT_EQ(ReadFloat(o + 0x04), 10.0f);
  EXPECT_EQ(ReadFloat(o + 0x08), 1.0f);
  EXPECT_EQ(ReadFloat(o + 0x10), 3.0f);
  EXPECT_EQ(ReadFloat(o + 0x14), 1.0f);
  EXPECT_EQ(ReadU32(o + 0x18), kMaterial);
  EXPECT_EQ(ReadU8(o + 0x1C), 0);
  EXPECT_EQ(ReadFloat(o + 0x2C), 0.0f);
  EXPECT_EQ(ReadFloat(o + 0x6C), 255.0f);
  EXPECT_EQ(ReadFloat(o + 0x70), 0.5f);
  ASSERT_EQ(perpendicular_.size(), 1u);
  EXPECT_EQ(perpendicular_[0].z, 1.0f);
  // side, direction, second as consecutive rows.
  EXPECT_EQ(ReadFloat(o + 0x48), 1.0f);
  EXPECT_EQ(ReadFloat(o + 0x5C), 1.0f);
  EXPECT_EQ(ReadFloat(o + 0x64), 1.0f);
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(ReadFloat(o + 0x74 + 12 * i), expected.offsets[i].x) << i;
    EXPECT_EQ(ReadFloat(o + 0x78 + 12 * i), expected.offsets[i].y) << i;
    EXPECT_EQ(ReadFloat(o + 0x7C + 12 * i), expected.offsets[i].z) << i;
    EXPECT_EQ(ReadFloat(o + 0x11C + 4 * i), expected.sizes[i]) << i;
    EXPECT_EQ(ReadFloat(o + 0x154 + 4 * i), expected.reductions[i]) << i;
  }
}

TEST_F(EffectsBehavioursRingsBillboardTest, DrawPlacesTheSpritesOnTheRing) {
  const Layout l = ExpectedLayout();
  const uint32_t handle = Spawn(13, kPosition, kDirection, kMaterial, 0.0f);
  RunFrame(kView);
  const uint32_t o = AddressOf(handle);
  EXPECT_FLOAT_EQ(ReadFloat(o + 0x2C), 1.0f / 30.0f);
  const auto drawn = DrawnBy(kAddMaterialBillboard);
  ASSERT_EQ(drawn.size(), 14u);
  ASSERT_EQ(alphas_.size(), 15u);  // the 14 sprites, then the registry restores the alpha
  // Age 1/30 truncates to 0: radius S[128] = 1; sprite i at angle steps 32i.
  for (int i = 0; i < 14; ++i) {
    const float u = Sine(32 * i) * 1.0f + l.offsets[i].x;
    const float v = Sine(128 - 32 * i) * 1.0f + l.offsets[i].z;
    EXPECT_EQ(drawn[i].point.x, 1.0f + u) << i;
    EXPECT_EQ(drawn[i].point.y, 2.0f + v) << i;
    EXPECT_EQ(drawn[i].point.z, 3.0f + l.offsets[i].y) << i;
    EXPECT_EQ(drawn[i].call.R(4), kMaterial);
    EXPECT_EQ(drawn[i].call.F(1), l.sizes[i] * 0.5f);
    EXPECT_EQ(drawn[i].call.F(2), l.sizes[i] * 0.5f);
    EXPECT_EQ(drawn[i].call.F(3), 0.0f);
    EXPECT_EQ(drawn[i].call.F(4), i < 7 ? 0.5f : 0.0f);
    EXPECT_EQ(drawn[i].call.F(5), 1.0f);
    EXPECT_EQ(drawn[i].call.F(6), i < 7 ? 1.0f : 0.5f);
    EXPECT_EQ(alphas_[i], 255.0f - l.reductions[i]);
  }
  EXPECT_EQ(ReadFloat(o + 0x6C), 255.0f);
  EXPECT_EQ(ReadFloat(o + 0x70), 0.5f);
}

TEST_F(EffectsBehavioursRingsBillboardTest, PastTheAgeLimitTheRingWidensAndFades) {
  const uint32_t handle = Spawn(13, kPosition, kDirection, kMaterial, 0.0f);
  const uint32_t o = AddressOf(handle);
  PlantFloat(o + 0x2C, 2.25f);
  effects::behaviours::kDrawBillboardRing(o, kView);
  EXPECT_EQ(ReadFloat(o + 0x70), 0.375f);
  EXPECT_EQ(ReadFloat(o + 0x6C), 191.25f);
  const auto drawn = DrawnBy(kAddMaterialBillboard);
  ASSERT_EQ(drawn.size(), 14u);
  // Radius S[128 - 2] plus the age.
  const float radius = 2.25f * 1.0f + Sine(126);
  const float ox = ReadFloat(o + 0x74);
  EXPECT_EQ(drawn[0].point.x, 1.0f + (Sine(0) * radius + ox));
  EXPECT_EQ(drawn[0].call.F(1), ReadFloat(o + 0x11C) * 0.375f);
  EXPECT_EQ(alphas_[0], 191.25f - ReadFloat(o + 0x154));
}

// Products past the 32-bit range truncate to the limits (-2^31 below, 2^31 - 1 above) and the
// cosine's index 128 - k wraps as the 32-bit subtraction does: 128 - (-2^31) leaves 128 in the
// low nine bits, 128 - (2^31 - 1) leaves 129.
TEST_F(EffectsBehavioursRingsBillboardTest, SaturatedAnglesIndexTheTableAsTheWrappedSubtraction) {
  struct Case {
    const char* what;
    float k6;                // F[0x8200FA98]: the age's and the angle's scale
    uint32_t cosine_entry;   // S[(128 - trunc(..)) AND 511] for every saturated product
  };
  const Case cases[] = {
      {"below -2^31", -3.0e9f, 128},
      {"above 2^31", 3.0e9f, 129},
      {"infinite below", -std::numeric_limits<float>::infinity(), 128},
  };
  PlantFloat(0x8200FA8C, 1.0f);  // the angle's step: phi = i
  const uint32_t handle = Spawn(13, kPosition, kDirection, kMaterial, 0.0f);
  ASSERT_NE(handle, 0u);
  const uint32_t o = AddressOf(handle);
  PlantFloat(o + 0x2C, 1.0f);  // the age, below the limit: the radius from trunc(1 * k6)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantFloat(0x8200FA98, c.k6);
    ClearRecords();
    effects::behaviours::kDrawBillboardRing(o, kView);
    const auto drawn = DrawnBy(kAddMaterialBillboard);
    ASSERT_EQ(drawn.size(), 14u);
    const float radius = Sine(c.cosine_entry);
    for (int i = 1; i < 14; ++i) {  // sprite 0's angle is 0: trunc(0 * k6) is 0
      const float u = Sine(static_cast<uint32_t>(i)) * radius + ReadFloat(o + 0x74 + 12 * i);
      const float v = Sine(c.cosine_entry) * radius + ReadFloat(o + 0x7C + 12 * i);
      EXPECT_EQ(drawn[i].point.x, 1.0f + u) << i;
      EXPECT_EQ(drawn[i].point.y, 2.0f + v) << i;
    }
  }
}

TEST_F(EffectsBehavioursRingsBillboardTest, FinishesOnceTheAgePassesTheLimitAndIsReaped) {
  PlantFloat(kEffectFrameDelta, 0.25f);
  const uint32_t handle = Spawn(13, kPosition, kDirection, kMaterial, 0.0f);
  for (int frame = 0; frame < 3; ++frame)
    RunFrame(kView);
  ASSERT_NE(AddressOf(handle), 0u);
  EXPECT_EQ(ReadFloat(AddressOf(handle) + 0x2C), 0.75f);
  EXPECT_EQ(ReadU8(AddressOf(handle) + 0x1C), 0);
  RunFrame(kView);
  EXPECT_EQ(AddressOf(handle), 0u);
  EXPECT_EQ(ReadU32(kBehaviourTable), 0u);
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
}

TEST_F(EffectsBehavioursRingsBillboardTest, ASecondSetUpDrawsSeventyNewNumbersAndResetsTheAge) {
  const uint32_t handle = Spawn(13, kPosition, kDirection, kMaterial, 0.0f);
  RunFrame(kView);
  const float first = ReadFloat(AddressOf(handle) + 0x74);
  const int next = vdk::crt::Rand();
  vdk::crt::Srand(1);
  for (int i = 0; i < 70; ++i)
    vdk::crt::Rand();
  effects::behaviours::kInitBillboardRing(AddressOf(handle), kPosition, kDirection, kMaterial,
                                          0.0f);
  const uint32_t o = AddressOf(handle);
  EXPECT_EQ(ReadFloat(o + 0x2C), 0.0f);
  EXPECT_EQ(ReadFloat(o + 0x74), (static_cast<float>(next) * 4.0f) * kRandomScale - 2.0f);
  EXPECT_NE(ReadFloat(o + 0x74), first);
}

}  // namespace
}  // namespace tavo::test
