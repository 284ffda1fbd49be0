// The spinning glow (id 5) and the beam (id 9): their set-up from the spawn's arguments, their
// draws, their plain triggers and their release at the reap.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "effects/behaviours/sparks/sparks_api.h"
#include "effects_behaviours_sparks_fixture.h"

namespace tavo::test {
namespace {

namespace fx = effects::behaviours;

class EffectsBehavioursSparksGlowBeamTest : public EffectsBehavioursSparksFixture {
 protected:
  // Triggers the behaviour of handle through its table and runs a frame: gone after the reap.
  void TriggerAndReap(uint32_t handle) {
    EXPECT_NE(fx::kBehaviourTrigger(AddressOf(handle)), 0u);
    RunFrame(kView);
    EXPECT_EQ(AddressOf(handle), 0u);
    EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
  }
};

// The size: (cos(clock * K9398) * KF41C + w, fused) * f1, w from the parameters' second float.
struct GlowCase {
  float second;
  float base;  // w: K92EC (0.75) times the second float, or K5DD0 (1.5) for 0.0
};

class EffectsBehavioursSparksGlowSizeTest : public EffectsBehavioursSparksGlowBeamTest,
                                            public ::testing::WithParamInterface<GlowCase> {};

TEST_P(EffectsBehavioursSparksGlowSizeTest, SizePulsesWithTheClockAtCreation) {
  const GlowCase c = GetParam();
  PlantVector(kSecond, 0.5f, c.second, 9.0f);
  const uint32_t handle = Spawn(5, kPosition, kSecond, kMaterial, 2.0f);
  ASSERT_NE(handle, 0u);
  const uint32_t object = AddressOf(handle);
  EXPECT_EQ(ReadU32(object), kGlowTable);
  const float pulse = static_cast<float>(std::cos(static_cast<double>(10.0f * k9398)));
  const float expected = std::fma(pulse, kF41C, c.base) * 2.0f;
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(ReadFloat(object + 32)));
  } else {
    EXPECT_FLOAT_EQ(ReadFloat(object + 32), expected);
  }
  EXPECT_EQ(ReadFloat(object + 36), 0.5f);
  EXPECT_EQ(ReadU32(object + 0x18), kMaterial);
  EXPECT_EQ(ReadFloat(object + 16), 3.0f);
  fx::kDestroyAllEffectBehaviours();
}

INSTANTIATE_TEST_SUITE_P(EffectsBehavioursSparksGlowSizes, EffectsBehavioursSparksGlowSizeTest,
                         ::testing::Values(GlowCase{-0.25f, 0.75f * -0.25f}, GlowCase{0.0f, 1.5f},
                                           GlowCase{-0.0f, 1.5f}, GlowCase{4.0f, 0.75f * 4.0f},
                                           GlowCase{std::numeric_limits<float>::quiet_NaN(),
                                                    std::numeric_limits<float>::quiet_NaN()}));

TEST_F(EffectsBehavioursSparksGlowBeamTest, GlowDrawsWithTheDepthTestSuspended) {
  const uint32_t a = Spawn(5, kPosition, kSecond, kMaterial, 1.0f);
  const uint32_t b = Spawn(5, kPosition, kSecond, kMaterial, 1.0f);
  // Same pass, same clock: the same pulse term.
  EXPECT_EQ(ReadFloat(AddressOf(a) + 32), ReadFloat(AddressOf(b) + 32));
  fx::kTriggerSpinningGlow(AddressOf(b));
  RunFrame(kView);  // b reaped

  calls_.clear();
  PlantFloat(kEffectClock, 12.0f);
  RunFrame(kView);
  const uint32_t object = AddressOf(a);
  // The glow's own calls, in order: alpha, suspend, quad, restore.
  std::vector<uint32_t> order;
  for (const Call& call : calls_)
    order.push_back(call.address);
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order[0], kSetRenderAlpha);
  EXPECT_EQ(order[1], kSuspendDepth);
  EXPECT_EQ(order[2], kCameraQuad);
  EXPECT_EQ(order[3], kRestoreDepth);
  EXPECT_EQ(calls_[0].F(1), k5DB8);
  const Call quad = calls_[2];
  EXPECT_EQ(quad.R(3), object + 8);
  EXPECT_EQ(quad.R(4), kMaterial);
  EXPECT_EQ(quad.F(1), ReadFloat(object + 32));
  EXPECT_EQ(quad.F(3), kZero);
  EXPECT_EQ(quad.F(4), kOne);
  EXPECT_EQ(quad.F(5), kOne);
  EXPECT_EQ(quad.F(6), kZero);
  EXPECT_EQ(quad.F(7), k5DCC * (12.0f * 0.5f));
  TriggerAndReap(a);
}

TEST_F(EffectsBehavioursSparksGlowBeamTest, BeamRunsFromThePositionToTheEndPoint) {
  // The width is the float the vector argument names, the texture length the spawn's float.
  const uint32_t handle = Spawn(9, kPosition, kSecond, kMaterial, 3.5f, 0.0f, kFirstFloat);
  ASSERT_NE(handle, 0u);
  uint32_t object = AddressOf(handle);
  EXPECT_EQ(ReadU32(object), kBeamTable);
  EXPECT_EQ(ReadFloat(object + 32), 6.5f);
  EXPECT_EQ(ReadFloat(object + 36), 3.5f);
  EXPECT_EQ(ReadFloat(object + 40), 0.5f);
  EXPECT_EQ(ReadFloat(object + 44), -0.25f);
  EXPECT_EQ(ReadFloat(object + 48), 2.0f);
  EXPECT_EQ(ReadFloat(object + 8), 1.0f);

  RunFrame(kView);
  ASSERT_EQ(CallsOf(kBeamQuad).size(), 1u);
  object = AddressOf(handle);
  const Call beam = CallsOf(kBeamQuad)[0];
  EXPECT_EQ(beam.R(3), object + 8);
  EXPECT_EQ(beam.R(4), object + 40);
  EXPECT_EQ(beam.R(5), kMaterial);
  EXPECT_EQ(beam.R(7), kView);
  EXPECT_EQ(beam.F(1), 6.5f);
  EXPECT_EQ(beam.F(2), kZero);
  EXPECT_EQ(beam.F(3), kZero);
  EXPECT_EQ(beam.F(4), kOne);
  EXPECT_EQ(beam.F(5), 3.5f);
  EXPECT_EQ(CallsOf(kSetRenderAlpha)[0].F(1), k5DB8);

  // No vector argument: the factory's 0.0 width. No update of its own: the beam stays.
  const uint32_t bare = Spawn(9, kPosition, kSecond, kMaterial, 1.0f);
  EXPECT_EQ(ReadFloat(AddressOf(bare) + 32), kZero);
  RunFrame(kView);
  EXPECT_EQ(ReadU32(kBehaviourCount), 2u);
  EXPECT_NE(fx::kBehaviourTrigger(AddressOf(bare)), 0u);
  RunFrame(kView);
  EXPECT_EQ(AddressOf(bare), 0u);
  EXPECT_EQ(ReadU32(kBehaviourCount), 1u);
  TriggerAndReap(handle);
}

TEST_F(EffectsBehavioursSparksGlowBeamTest, ARestartInPlaceMovesTheFarEnd) {
  const uint32_t handle = Spawn(9, kPosition, kSecond, kMaterial, 3.5f, 0.0f, kFirstFloat);
  RunFrame(kView);
  // The factory's reuse mode starts the same object again with a new end point.
  PlantU32(0x8288D5B8, 1);
  PlantU32(0x8288D5BC, handle);
  PlantVector(kSecond, 7.0f, 8.0f, 9.0f);
  Spawn(9, kPosition, kSecond, kMaterial, 1.5f, 0.0f, kFirstFloat);
  PlantU32(0x8288D5B8, 0);
  EXPECT_EQ(ReadU32(kBehaviourCount), 1u);
  RunFrame(kView);
  const auto beams = CallsOf(kBeamQuad);
  ASSERT_EQ(beams.size(), 2u);
  const uint32_t object = AddressOf(handle);
  EXPECT_EQ(beams[1].R(4), object + 40);
  EXPECT_EQ(ReadFloat(object + 40), 7.0f);
  EXPECT_EQ(ReadFloat(object + 44), 8.0f);
  EXPECT_EQ(ReadFloat(object + 48), 9.0f);
  EXPECT_EQ(beams[1].F(5), 1.5f);
  TriggerAndReap(handle);
}

}  // namespace
}  // namespace tavo::test
