// The shared emitter's effect-instance effects: the arguments each id passes to the instance
// start, the switches, the override-only ids and the one-instance-per-key ids.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "effects_particles_shared_fixture.h"

namespace shared_test {
namespace {

constexpr uint32_t kAnchorDirection = 0x8288B3B4;
constexpr uint32_t kAnchorPosition = 0x8288B3C4;
constexpr uint32_t kCountdown = 0x8288B3E6;
constexpr uint32_t kInstance = 0x40008000;

class EffectsParticlesSharedInstanceTest : public SharedEmitterTest {
 protected:
  // The local vectors and scratch of the call, as the first particle-free call reveals them: lp
  // and ld are the r8 and r7 of the usual form, se its r9.
  void ExpectUsualVectors(const InstanceCall& c) {
    EXPECT_EQ(c.a, kP);
    EXPECT_EQ(c.b, kD);
    EXPECT_EQ(c.material, kMaterial);
    EXPECT_NE(c.r7, c.r8);
    EXPECT_NE(c.r6, c.r9);
    EXPECT_NE(c.r8, c.r9);
  }
};

TEST_F(EffectsParticlesSharedInstanceTest, PlainInstancesPassTheirKindAndWords) {
  struct Row {
    uint32_t id, kind;
    float f1, f2;
    uint32_t w132;
  };
  const float s = 3.75f;
  const Row rows[] = {
      {3100, 10, s, 0.0f, 1},  {3101, 13, s, 0.0f, 1}, {3200, 11, s, 0.0f, 1},
      {3201, 12, s, 0.0f, 1},  {4003, 17, s, 0.0f, 20}, {4010, 18, s, 0.0f, 0},
      {4011, 18, s, 1.0f, 0},  {3004, 4, 0.0f, 0.0f, 3}, {3005, 5, 0.0f, 0.0f, 3},
  };
  for (const Row& row : rows) {
    instances_.clear();
    Emit(row.id, s);
    ASSERT_EQ(instances_.size(), 1u) << row.id;
    const InstanceCall& c = instances_[0];
    EXPECT_EQ(c.kind, row.kind) << row.id;
    ExpectUsualVectors(c);
    EXPECT_EQ(c.f1, row.f1) << row.id;
    EXPECT_EQ(c.f2, row.f2) << row.id;
    EXPECT_EQ(c.f3, 0.0f);
    EXPECT_EQ(c.f4, 0.0f);
    EXPECT_EQ(c.w84, 0u);
    EXPECT_EQ(c.w124, 0u);
    EXPECT_EQ(c.w132, row.w132) << row.id;
  }
  EXPECT_TRUE(written_.empty());
}

TEST_F(EffectsParticlesSharedInstanceTest, TheFourthScratchAndTheThirdDiffer) {
  Emit(3100, 1.0f);  // r6 = sd
  Emit(3004, 1.0f);  // r6 = sc
  ASSERT_EQ(instances_.size(), 2u);
  EXPECT_NE(instances_[0].r6, instances_[1].r6);
  EXPECT_EQ(instances_[0].r7, instances_[1].r7);
  EXPECT_EQ(instances_[0].r9, instances_[1].r9);
}

TEST_F(EffectsParticlesSharedInstanceTest, Id3009PassesTheOverrideMaterial) {
  PlantU32(kOverrideMaterial, 0x4000B000);
  Emit(3009, 5.0f);
  ASSERT_EQ(instances_.size(), 1u);
  EXPECT_EQ(instances_[0].kind, 8u);
  EXPECT_EQ(instances_[0].f1, 0.0f);
  EXPECT_EQ(instances_[0].w84, 0x4000B000u);
  EXPECT_EQ(instances_[0].w132, 10u);
}

TEST_F(EffectsParticlesSharedInstanceTest, SwitchedKindsEndTheirInstancesForAZeroScale) {
  for (uint32_t id : {3006u, 3007u, 3001u, 3301u}) {
    Emit(id, 0.0f);
  }
  EXPECT_TRUE(instances_.empty());
  EXPECT_EQ(ended_kinds_, (std::vector<uint32_t>{6, 7, 2, 19}));

  Emit(3007, 2.5f);
  ASSERT_EQ(instances_.size(), 1u);
  EXPECT_EQ(instances_[0].kind, 7u);
  EXPECT_EQ(instances_[0].w132, 2u);
  ExpectUsualVectors(instances_[0]);
}

TEST_F(EffectsParticlesSharedInstanceTest, Ids3001And3301PassHomogeneousCopies) {
  Emit(3301, 4.0f);
  ASSERT_EQ(instances_.size(), 1u);
  const InstanceCall& c = instances_[0];
  EXPECT_EQ(c.kind, 19u);
  EXPECT_NE(c.a, kP);
  EXPECT_NE(c.b, kD);
  const float lp[4] = {10, 20, 30, 1}, se[4] = {1, 2, 3, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c.a_values[i], lp[i]);
    EXPECT_EQ(c.b_values[i], se[i]);
  }
  EXPECT_EQ(c.w132, 4u);
  EXPECT_EQ(c.f1, 0.0f);
}

TEST_F(EffectsParticlesSharedInstanceTest, OverrideIdsNeedTheArmedOverride) {
  for (uint32_t id : {3400u, 3500u, 3102u}) Emit(id, 1.0f);
  EXPECT_TRUE(instances_.empty());
  EXPECT_TRUE(written_.empty());
  EXPECT_EQ(P(2), 30.0f);
  EXPECT_EQ(D(0), 1.0f);
}

TEST_F(EffectsParticlesSharedInstanceTest, Ids3400And3500PassTheOverrideTriple) {
  PlantU8(kOverrideFlag, 1);
  PlantFloat(kOverrideParams, 0.5f);
  PlantFloat(kOverrideParams + 4, 0.25f);
  PlantFloat(kOverrideParams + 8, 0.125f);
  PlantU32(kOverrideMaterial, kMaterial);
  SetD(6.9f, 2.0f, 3.0f);
  Emit(3400, 1.5f);
  Emit(3500, 1.5f);  // the override material is the call's: no particle
  ASSERT_EQ(instances_.size(), 2u);
  EXPECT_TRUE(written_.empty());
  EXPECT_EQ(instances_[0].kind, 15u);
  EXPECT_EQ(instances_[1].kind, 14u);
  for (const InstanceCall& c : instances_) {
    EXPECT_EQ(c.f1, 1.5f);
    EXPECT_EQ(c.f2, 0.5f);
    EXPECT_EQ(c.f3, 0.25f);
    EXPECT_EQ(c.f4, 0.125f);
    EXPECT_EQ(c.w132, 6u);
    ExpectUsualVectors(c);
  }

  PlantU32(kOverrideMaterial, 0x4000B000);
  Emit(3500, 1.5f);
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(written_[0].kind, 0x00010000u);
  EXPECT_EQ(written_[0].position_address, kP);
  EXPECT_EQ(written_[0].velocity_address, 0u);
  EXPECT_EQ(written_[0].life, 2.0f);
  EXPECT_EQ(written_[0].width, 0.75f * 1.5f);
  EXPECT_EQ(written_[0].material, 0x4000B000u);
  EXPECT_EQ(instances_.size(), 3u);
}

TEST_F(EffectsParticlesSharedInstanceTest, Id3003AnchorsItsVectors) {
  Emit(3003, 1.0f);
  EXPECT_EQ(ReadU8(kCountdown), 1u);
  EXPECT_EQ(ReadFloat(kAnchorPosition + 8), 30.0f);
  EXPECT_EQ(ReadFloat(kAnchorDirection + 4), 2.0f);
  ASSERT_EQ(instances_.size(), 1u);
  EXPECT_EQ(instances_[0].kind, 3u);
  EXPECT_EQ(instances_[0].a, kAnchorPosition);
  EXPECT_EQ(instances_[0].b, kAnchorDirection);
  EXPECT_EQ(instances_[0].w132, 0u);
}

TEST_F(EffectsParticlesSharedInstanceTest, Id3102KeepsOneInstance) {
  PlantU8(kOverrideFlag, 1);
  Emit(3102, 1.0f);
  EXPECT_EQ(P(2), (30.0f + 8.0f) + 1.0f);
  EXPECT_EQ(D(0), 23.0f);
  EXPECT_EQ(D(1), 13.0f);
  EXPECT_EQ(D(2), 0.125f);
  EXPECT_EQ(ReadFloat(kOverrideParams), 255.0f);
  EXPECT_EQ(ReadFloat(kOverrideParams + 8), 0.375f);
  ASSERT_EQ(instances_.size(), 1u);
  EXPECT_EQ(instances_[0].kind, 15u);
  EXPECT_EQ(instances_[0].f1, 0.3125f);
  EXPECT_EQ(instances_[0].f2, 255.0f);
  EXPECT_EQ(instances_[0].f4, 0.375f);
  EXPECT_EQ(instances_[0].w132, 23u);

  found_instance_ = kInstance;
  Emit(3102, 1.0f);
  EXPECT_EQ(instances_.size(), 1u);
  EXPECT_EQ(P(2), ((39.0f + 8.0f) + 1.0f));
  EXPECT_EQ(finds_, (std::vector<uint32_t>{15, 15}));
}

TEST_F(EffectsParticlesSharedInstanceTest, Ids2023And2028KeepOneInstancePerKey) {
  instance_result_ = kInstance;
  SetD(5.5f, 0.0f, 0.0f);
  Emit(2023, 2.0f);
  const float sop0 = rand_.Draw(0.0f, 16.0f);
  ASSERT_EQ(ended_tagged_.size(), 1u);
  EXPECT_EQ(ended_tagged_[0].a, 15u);
  EXPECT_EQ(ended_tagged_[0].b, 5u);
  EXPECT_EQ(D(0), 6.0f);
  EXPECT_EQ(D(1), 1.0f);
  EXPECT_EQ(D(2), 1.25f);
  EXPECT_EQ(ReadFloat(kOverrideParams + 4), 1.0f);
  EXPECT_EQ(ReadFloat(kOverrideParams), sop0);
  ASSERT_EQ(instances_.size(), 1u);
  EXPECT_EQ(instances_[0].kind, 15u);
  EXPECT_EQ(instances_[0].f1, 2.0f);
  EXPECT_EQ(instances_[0].f2, sop0);
  EXPECT_EQ(instances_[0].f3, 1.0f);
  EXPECT_EQ(instances_[0].w132, 6u);
  EXPECT_EQ(ReadU32(kInstance + 8), 5u);

  SetD(5.0f, 0.0f, 0.0f);
  instance_result_ = 0;  // refused: the key word stays as it was
  PlantU32(kInstance + 8, 99);
  Emit(2028, 2.0f);
  ASSERT_EQ(ended_tagged_.size(), 2u);
  EXPECT_EQ(ended_tagged_[1].a, 16u);
  EXPECT_EQ(ended_tagged_[1].b, 5u);
  EXPECT_EQ(ReadU32(kInstance + 8), 99u);
  EXPECT_EQ(D(0), 6.0f);  // written before the refused start
}

// Each local vector keeps its role from id to id: lp, ld, sc and se of the plain rows are the
// ones ids 3001 and 3301 pass in their own places, and sa and sb are two further vectors.
TEST_F(EffectsParticlesSharedInstanceTest, TheLocalVectorsKeepTheirRolesAcrossIds) {
  Emit(3009, 1.0f);  // r6 sd, r7 ld, r8 lp, r9 se
  Emit(3004, 1.0f);  // r6 sc
  Emit(3001, 1.0f);  // r4 lp, r5 se, r6 sa, r7 sb, r8 sc, r9 ld
  ASSERT_EQ(instances_.size(), 3u);
  const InstanceCall &plain = instances_[0], &sc = instances_[1], &homogeneous = instances_[2];
  EXPECT_EQ(homogeneous.kind, 2u);
  EXPECT_EQ(homogeneous.a, plain.r8);
  EXPECT_EQ(homogeneous.b, plain.r9);
  EXPECT_EQ(homogeneous.r8, sc.r6);
  EXPECT_EQ(homogeneous.r9, plain.r7);
  const uint32_t distinct[] = {homogeneous.a, homogeneous.b, homogeneous.r6, homogeneous.r7,
                               homogeneous.r8, homogeneous.r9, plain.r6};
  for (size_t i = 0; i < 7; ++i)
    for (size_t j = i + 1; j < 7; ++j) EXPECT_NE(distinct[i], distinct[j]) << i << " " << j;
}

// A scale unordered with zero switches the kind on: the instance starts, its word the
// conversion's low word (0 for a NaN).
TEST_F(EffectsParticlesSharedInstanceTest, ANaNScaleStartsASwitchedKind) {
  for (uint32_t id : {3006u, 3007u, 3001u, 3301u}) Emit(id, std::nanf(""));
  EXPECT_TRUE(ended_kinds_.empty());
  ASSERT_EQ(instances_.size(), 4u);
  for (const InstanceCall& c : instances_) EXPECT_EQ(c.w132, 0u);
}

}  // namespace
}  // namespace shared_test
