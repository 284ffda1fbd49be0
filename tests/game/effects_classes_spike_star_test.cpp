// The spike star (kind 16): the set-up and expiry, the fixed tilt, one spike's two quads of
// opposite winding, and the star's eleven spikes in order with their lengths and width.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>

#include "effects/classes/kinds/spike_star/spike_star_api.h"
#include "effects_classes_quad_kinds_fixture.h"

namespace tavo::test {
namespace {

namespace fx = effects::classes;

// Scratch page for the vectors that the tests pass by address. Vectors sit 0x10 or 0x20 apart in
// it, and SetUp commits the page before anything is planted there.
constexpr uint32_t kBuffers = 0x82620000;

// Each test starts from the same planted constants and instance 0, overrides what it needs, calls
// one function of the star and then reads back memory or the quads that the fixture recorded. The
// planted constants are plain fractions, so most expected corners are exact and can be compared
// with EXPECT_EQ.
class EffectsClassesSpikeStarTest : public EffectsClassesQuadKindsFixture {
 protected:
  void SetUp() override {
    EffectsClassesQuadKindsFixture::SetUp();
    Commit(kBuffers, 0x1000);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DBC, -1.0f);
    // These are the components of the six diagonal directions. The directions are not unit
    // vectors: (0.5, 0.5, 0.5) is about 0.866 long, so a diagonal tip lies nearer to the position
    // than its nominal length.
    PlantFloat(0x8200F404, 0.5f);   // p
    PlantFloat(0x8200FEF0, -0.5f);  // n
    // Lengths scale with the size at +0x90, and the width is a fraction of the first length. A
    // size of 2 gives 2 x 3 = 6 and a width of 6 x 0.25 = 1.5.
    PlantFloat(0x8200539C, 3.0f);   // L1 / Z
    PlantFloat(0x8200F40C, 4.0f);   // L2 / Z
    PlantFloat(0x8200F4A8, 5.0f);   // L3 / Z
    PlantFloat(0x8200F41C, 0.25f);  // W / L1
    PlantIdentityTilt();
    PlantU32(Instance(0) + 0x04, 16);
    PlantU32(Instance(0) + 0x0C, kMaterial);
    // Three different coordinates make a swapped axis show up in the expected corners.
    PlantVec(Instance(0) + 0x38, {10, 20, 30});
  }
  // Tilt constants that leave a vector as it is.
  void PlantIdentityTilt() {
    // With these values y' = y x 1 + z x 0 = y, t = z x 1 - 0 x y = z, x' = t x 0 - x x (-1) = x
    // and z' = x x 0 - t x (-1) = z. The -1 entries are needed because both products are
    // subtracted.
    PlantFloat(0x8200FEE8, 1.0f);
    PlantFloat(0x8200FEEC, 0.0f);
    PlantFloat(0x8200FEDC, 0.0f);
    PlantFloat(0x8200FEE4, -1.0f);
    PlantFloat(0x8200FED8, 0.0f);
    PlantFloat(0x8200FEE0, -1.0f);
  }
};

TEST_F(EffectsClassesSpikeStarTest, TheSetupStoresTheSizeAndTheExpirySetsOnlyBitZero) {
  // Bit 0 starts clear and two other bits are set, so the test shows both that the set-up leaves
  // the flags alone and that the expiry keeps the bits it does not own.
  PlantU32(Instance(0), 0x30);
  // Only the first of the four float arguments is the size; the 9.0 values would show if another
  // one were stored.
  EXPECT_EQ(fx::kSetupSpikeStar(16, Instance(0), 0, 0, 0, 0, 0, 0, kMaterial, 0, 2.5f, 9.0f, 9.0f,
                                9.0f, 0, 0),
            1u);
  EXPECT_EQ(ReadFloat(Instance(0) + 0x90), 2.5f);
  EXPECT_EQ(ReadU32(Instance(0)), 0x30u);
  fx::kExpireSpikeStar(Instance(0));
  EXPECT_EQ(ReadU32(Instance(0)), 0x31u);
}

TEST_F(EffectsClassesSpikeStarTest, TheTiltTurnsAVectorEvenInPlace) {
  PlantFloat(0x8200FEE8, 0.5f);
  PlantFloat(0x8200FEEC, 2.0f);
  PlantFloat(0x8200FEDC, 3.0f);
  PlantFloat(0x8200FEE4, 0.25f);
  PlantFloat(0x8200FED8, 4.0f);
  PlantFloat(0x8200FEE0, 0.125f);
  // y' = 2 x 0.5 + 3 x 2 = 7; t = 3 x 0.5 - 2 x 2 = -2.5; x' = -2.5 x 3 - 0.25 = -7.75;
  // z' = 4 - (-2.5 x 0.125) = 4.3125.
  PlantVec(kBuffers, {1, 2, 3});
  fx::kTiltSpikeVector(kBuffers + 0x20, kBuffers);
  EXPECT_EQ(Vec(kBuffers + 0x20), (KindV3{-7.75f, 7, 4.3125f}));
  EXPECT_EQ(Vec(kBuffers), (KindV3{1, 2, 3}));
  // Input and output share an address here, so all three components must be read before any is
  // overwritten. If y' = 7 were stored first, t would become 3 x 0.5 - 2 x 7 = -12.5 instead of
  // -2.5.
  fx::kTiltSpikeVector(kBuffers, kBuffers);
  EXPECT_EQ(Vec(kBuffers), (KindV3{-7.75f, 7, 4.3125f}));
}

TEST_F(EffectsClassesSpikeStarTest, ASpikeIsTwoQuadsOfOppositeWindingFromBaseToTip) {
  PlantVec(kBuffers, {0, 0, 1});
  PlantVec(kBuffers + 0x10, {1, 0, 0});
  PlantVec(kBuffers + 0x20, {0, 1, 0});
  fx::kDrawSpike(Instance(0), 0, 0, kBuffers, kBuffers + 0x10, kBuffers + 0x20, 5.0f, 2.0f);
  // Tip P + 5a; E = P + 2b; H = P - 2b; Q0 = H - 2c; Q1 = 2c + H.
  const KindV3 tip{10, 20, 35}, e{12, 20, 30}, q0{8, 18, 30}, q1{8, 22, 30};
  ASSERT_EQ(Order(), "tt");
  const std::vector<KindCall> quads = Calls('t');
  EXPECT_EQ(quads[0].points, (std::vector<KindV3>{q0, q1, e, tip}));
  // Reading the first quad backwards gives tip, E, Q1, Q0; started at Q1 this is the order
  // expected here, so the corners are the same and only the winding is reversed.
  EXPECT_EQ(quads[1].points, (std::vector<KindV3>{q1, q0, tip, e}));
  for (const KindCall& quad : quads) {
    EXPECT_EQ(quad.floats, (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(quad.words, (std::vector<uint32_t>{kView, kMaterial}));
  }
  EXPECT_EQ(Vec(kBuffers), (KindV3{0, 0, 1}));  // the inputs are not changed
}

TEST_F(EffectsClassesSpikeStarTest, TheTiltFusesItsDifferencesAndTheSum) {
  // Constants and inputs that round: each line is one fused step after the other product.
  const float k[6] = {0.1f, 0.7f, 0.3f, 0.9f, 1.1f, 1.3f};
  // The addresses follow the order of k, not ascending order. The first two constants each serve
  // twice, in y' and in t.
  const uint32_t at[6] = {0x8200FEE8, 0x8200FEEC, 0x8200FEDC, 0x8200FEE4, 0x8200FED8, 0x8200FEE0};
  for (int i = 0; i < 6; ++i)
    PlantFloat(at[i], k[i]);
  const float x = 1.7f, y = 5.3f, z = 0.9f;
  PlantVec(kBuffers, {x, y, z});
  fx::kTiltSpikeVector(kBuffers + 0x20, kBuffers);
  // Which product stays exact matters: y x k[0] goes into the fused step unrounded, while z x k[1]
  // is rounded to float beforehand. Swapping the two could change the last bit.
  const float out_y = vdk::ppc::Fmadd(y, k[0], z * k[1]);
  const float t = vdk::ppc::Fmsub(z, k[0], k[1] * y);
  const float out_x = vdk::ppc::Fmsub(t, k[2], x * k[3]);
  const float out_z = vdk::ppc::Fmsub(x, k[4], t * k[5]);
  const KindV3 out = Vec(kBuffers + 0x20);
  EXPECT_EQ(out, (KindV3{out_x, out_y, out_z}));
  // Every product rounded on its own gives another answer in each axis.
  volatile float p[8] = {y * k[0], z * k[1], z * k[0], k[1] * y, 0, x * k[3], x * k[4], 0};
  const float t_plain = p[2] - p[3];
  // Slots 4 and 7 depend on t_plain, so they can only be filled now. Going through volatile floats
  // forces each product to be rounded and keeps the compiler from fusing it with the later
  // difference.
  p[4] = t_plain * k[2];
  p[7] = t_plain * k[5];
  // These checks guard the choice of inputs: if both ways of rounding agreed on an axis, the
  // equality above would prove nothing about fusing there.
  EXPECT_NE(out.x, p[4] - p[5]);
  EXPECT_NE(out.y, p[0] + p[1]);
  EXPECT_NE(out.z, p[6] - p[7]);
}

TEST_F(EffectsClassesSpikeStarTest, TheBaseSpansBothCrossVectorsInEveryAxis) {
  // b = 2 (1, 0.5, 0.25) and c = 2 (0.25, 1, 0.5) about P = (10, 20, 30); the tip P + 4 a.
  PlantVec(kBuffers, {0.5f, 0.25f, 1});
  PlantVec(kBuffers + 0x10, {1, 0.5f, 0.25f});
  PlantVec(kBuffers + 0x20, {0.25f, 1, 0.5f});
  fx::kDrawSpike(Instance(0), 0, 0, kBuffers, kBuffers + 0x10, kBuffers + 0x20, 4.0f, 2.0f);
  // H = P - b = (8, 19, 29.5) and c = (0.5, 2, 1), so Q0 = H - c and Q1 = H + c. The three input
  // vectors are not perpendicular, which shows that the spike takes them as given.
  const KindV3 tip{12, 21, 34}, e{12, 21, 30.5f}, q0{7.5f, 17, 28.5f}, q1{8.5f, 21, 30.5f};
  const std::vector<KindCall> quads = Calls('t');
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].points, (std::vector<KindV3>{q0, q1, e, tip}));
  EXPECT_EQ(quads[1].points, (std::vector<KindV3>{q1, q0, tip, e}));
}

TEST_F(EffectsClassesSpikeStarTest, TheStarDrawsElevenSpikesInOrder) {
  // The perpendicular double answers b = (1, 0, 0) and c = (0, 1, 0) for every direction.
  std::vector<KindV3> directions;
  // The double must be registered before the star is drawn. It receives three guest addresses,
  // reads the direction from the first and writes the two cross vectors through the others.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      0x8218AC50, [this, &directions](uint32_t a, uint32_t b, uint32_t c) {
        directions.push_back(Vec(a));
        PlantVec(b, {1, 0, 0});
        PlantVec(c, {0, 1, 0});
      });
  PlantFloat(Instance(0) + 0x90, 2.0f);  // Z: L1 = 6, L2 = 8, L3 = 10, W = 1.5
  fx::kDrawSpikeStar(Instance(0));
  const float p = 0.5f, n = -0.5f;
  const std::vector<KindV3> expected = {{0, 0, 1},  {1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
                                        {0, -1, 0}, {p, p, p}, {n, p, p},  {p, n, p},
                                        {n, n, p},  {p, p, n}, {n, n, n}};
  EXPECT_EQ(directions, expected);
  const std::vector<KindCall> quads = Calls('t');
  ASSERT_EQ(quads.size(), 22u);
  EXPECT_TRUE(Calls('a').empty());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    // The five axis directions use the first length, the four diagonals with positive z the second
    // and the two with negative z the third. No spike points along (0, 0, -1).
    const float length = i < 5 ? 6.0f : (i < 9 ? 8.0f : 10.0f);
    const KindV3& d = expected[i];
    EXPECT_EQ(quads[2 * i].points[3],
              (KindV3{d.x * length + 10, d.y * length + 20, d.z * length + 30}));
    // Corner 2 of a spike's first quad is E, here P + 1.5 x (1, 0, 0). In the second quad the same
    // slot holds the tip.
    EXPECT_EQ(quads[2 * i].points[2], (KindV3{11.5f, 20, 30}));
    EXPECT_EQ(quads[2 * i + 1].points[2], quads[2 * i].points[3]);
  }
}

TEST_F(EffectsClassesSpikeStarTest, ASizeOfZeroStillSubmitsEveryQuadAtThePosition) {
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(0x8218AC50,
                                                     [this](uint32_t, uint32_t b, uint32_t c) {
                                                       PlantVec(b, {0, 1, 0});
                                                       PlantVec(c, {0, 0, 1});
                                                     });
  // All lengths and the width are multiples of the size, so each corner collapses onto the
  // position. The count of 22 shows that there is no early exit for a size of zero.
  PlantFloat(Instance(0) + 0x90, 0.0f);
  fx::kDrawSpikeStar(Instance(0));
  const std::vector<KindCall> quads = Calls('t');
  ASSERT_EQ(quads.size(), 22u);
  for (const KindCall& quad : quads)
    for (const KindV3& corner : quad.points)
      EXPECT_EQ(corner, (KindV3{10, 20, 30}));
}

}  // namespace
}  // namespace tavo::test
