// The ring bursts (kinds 11 and 12): the set-up, the two rings and the rising band of kind 11,
// the three spiral bands of kind 12, their do-while bounds, the falling alpha with its floor and
// the finish.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "effects/classes/kinds/ring_burst/ring_burst_api.h"
#include "effects_classes_quad_kinds_fixture.h"

namespace tavo::test {
namespace {

namespace fx = effects::classes;

class EffectsClassesRingBurstTest : public EffectsClassesQuadKindsFixture {
 protected:
  void SetUp() override {
    EffectsClassesQuadKindsFixture::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DB8, 255.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x82009A80, 2.0f);  // quads per loop N
    PlantFloat(0x8200FC54, 0.0f);  // angle step
    PlantFloat(0x82005DCC, 2.0f);  // bands B, layer 1 rate, alpha step
    PlantDouble(0x8200FEB0, 2.0);  // D
    PlantFloat(0x8200F414, 0.5f);
    PlantFloat(0x8200FEAC, 3.0f);
    PlantFloat(0x8200F41C, 0.25f);
    PlantFloat(0x82009B88, 0.75f);
    PlantFloat(0x8200FEA8, 5.0f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x82005D9C, 0.5f);
    PlantFloat(0x8200FEA4, 3.0f);
    // The spiral's bands 2 and 3.
    PlantFloat(0x8200FEC8, 4.0f);
    PlantFloat(0x8200FEC4, 7.0f);
    PlantFloat(0x8200FEBC, 9.0f);
    PlantFloat(0x8200FEC0, 0.25f);
    PlantFloat(0x820092EC, 0.5f);
    PlantFloat(0x8200F470, 1.0f);
    PlantFloat(0x8200FEB8, 2.0f);
    PlantFloat(0x8200F508, 3.0f);
    PlantFloat(0x8200F408, 5.0f);
    PlantFloat(0x82009390, 100.0f);
  }

  // Centre A, height H, inner radius R1, outer radius R2.
  void PlantBurst(KindV3 centre, float height, float r1, float r2, uint32_t flags = 0) {
    const uint32_t at = Instance(0);
    PlantU32(at, flags);
    PlantU32(at + 0x04, 11);
    PlantU32(at + 0x0C, kMaterial);
    PlantVec(at + 0x38, centre);
    PlantVec(at + 0x48, {height, r1, r2});
  }

  static void ExpectQuad(const KindCall& call, KindV3 a, KindV3 b, KindV3 c, KindV3 d) {
    ASSERT_EQ(call.what, 'q');
    EXPECT_EQ(call.points, (std::vector<KindV3>{a, b, c, d}));
    EXPECT_EQ(call.words, (std::vector<uint32_t>{kView, kMaterial}));
  }
};

TEST_F(EffectsClassesRingBurstTest, TheSetupKeepsEveryInstance) {
  PlantBurst({0, 0, 0}, 1, 1, 1);
  EXPECT_EQ(fx::kCreateRingBurst(11, Instance(0), 0, 0, 0, 0, 0, 0, kMaterial, 0, 6.5f, 1.0f, 2.0f,
                                 3.0f, 0, 0),
            1u);
  EXPECT_EQ(ReadFloat(Instance(0) + 0x60), 6.5f);
  EXPECT_EQ(ReadFloat(Instance(0) + 0x64), 1.0f);
  EXPECT_EQ(ReadFloat(Instance(0) + 0x58), 255.0f);
  EXPECT_EQ(ReadU32(Instance(0)), 0u);
}

TEST_F(EffectsClassesRingBurstTest, KindElevenDrawsTwoRingsAndARisingBand) {
  // Every angle 0: the double factor 2 scales layers 1 and 3, not layer 2. H = 0.5 x 8 = 4.
  PlantBurst({5, 6, 10}, 8, 1, 4, 0x40);
  fx::kDrawRingBurst(Instance(0));
  EXPECT_EQ(ReadFloat(Instance(0) + 0x48), 4.0f);
  ASSERT_EQ(Order(), "qqqqaqaqaqaq");
  const std::vector<KindCall> quads = Calls('q');
  for (int k = 0; k < 2; ++k)
    ExpectQuad(quads[k], {7, 6, 10}, {7, 6, 10}, {9, 6, 18}, {9, 6, 18});
  for (int k = 2; k < 4; ++k)
    ExpectQuad(quads[k], {5.25f, 6, 10}, {5.25f, 6, 10}, {8, 6, 14}, {8, 6, 14});
  // Layer 3: rises 0.5 a quad from -1, across the band boundary; bands are 3 high.
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const float h = -1.0f + 0.5f * k;
    ExpectQuad(quads[4 + k], {7, 6, 10 + (h + 0.5f) + 3}, {7, 6, 10 + h + 3}, {7, 6, 10 + h},
               {7, 6, 10 + h + 0.5f});
  }
  EXPECT_EQ(Alphas(), (std::vector<float>{255, 253, 251, 249}));
  EXPECT_EQ(ReadU32(Instance(0)), 0x41u);
}

TEST_F(EffectsClassesRingBurstTest, QuadsTurnWithTheClockAndJoinUpAcrossBands) {
  PlantFloat(0x8200FC54, 0.5f);
  PlantFloat(kClock, 1.0f);
  PlantBurst({5, 6, 10}, 8, 1, 4);
  fx::kDrawRingBurst(Instance(0));
  const std::vector<KindCall> quads = Calls('q');
  ASSERT_EQ(quads.size(), 8u);
  // Layer 1 starts at clock x 2 = 2: corner b at 2, corner a at 2.5, each cos x D rounded once.
  const auto scaled = [](float angle, bool sine) {
    return static_cast<float>((sine ? vdk::crt::Sin(angle) : vdk::crt::Cos(angle)) * 2.0);
  };
  EXPECT_EQ(quads[0].points[1].x, vdk::ppc::Fmadd(1.0f, scaled(2.0f, false), 5.0f));
  EXPECT_EQ(quads[0].points[1].y, vdk::ppc::Fmadd(1.0f, scaled(2.0f, true), 6.0f));
  EXPECT_EQ(quads[0].points[0].x, vdk::ppc::Fmadd(1.0f, scaled(2.5f, false), 5.0f));
  EXPECT_EQ(quads[0].points[2].x, vdk::ppc::Fmadd(4.0f * scaled(2.0f, false), 0.5f, 5.0f));
  // Layer 2 starts at clock x 3 without the factor.
  const float c3 = static_cast<float>(vdk::crt::Cos(3.0f));
  EXPECT_EQ(quads[2].points[1].x, vdk::ppc::Fmadd(1.0f * c3, 0.25f, 5.0f));
  // Layer 3: each quad's trailing corners are the leading ones of the quad before, also where
  // the second band begins.
  for (int k = 5; k < 8; ++k) {
    EXPECT_EQ(quads[k].points[1].x, quads[k - 1].points[0].x);
    EXPECT_EQ(quads[k].points[1].y, quads[k - 1].points[0].y);
  }
  EXPECT_EQ(quads[4].points[2].x, vdk::ppc::Fmadd(1.0f, scaled(5.0f, false), 5.0f));
}

TEST_F(EffectsClassesRingBurstTest, EveryLoopDrawsAtLeastOnce) {
  const float bounds[] = {1.0f, 0.5f, -3.0f, std::numeric_limits<float>::quiet_NaN()};
  for (float bound : bounds) {
    SCOPED_TRACE(bound);
    calls_.clear();
    PlantFloat(0x82009A80, bound);
    PlantFloat(0x82005DCC, bound);
    PlantBurst({0, 0, 0}, 1, 1, 1);
    fx::kDrawRingBurst(Instance(0));
    EXPECT_EQ(Calls('q').size(), 3u);
    calls_.clear();
    fx::kDrawSpiralRingBurst(Instance(0));
    EXPECT_EQ(Calls('q').size(), 3u);
  }
}

TEST_F(EffectsClassesRingBurstTest, AnEndlessBoundStopsAtTheLoopLimit) {
  PlantFloat(0x82009A80, std::numeric_limits<float>::infinity());
  PlantFloat(0x82005DCC, 1.0f);
  PlantBurst({0, 0, 0}, 1, 1, 1);
  fx::kDrawRingBurst(Instance(0));
  EXPECT_EQ(Calls('q').size(), 3u * 1024u);
  EXPECT_EQ(ReadU32(Instance(0)), 1u);
}

TEST_F(EffectsClassesRingBurstTest, TheBandAlphaFallsToTheFloorAndStays) {
  PlantFloat(0x82005DB8, 3.0f);
  PlantBurst({0, 0, 0}, 1, 1, 1);
  fx::kDrawRingBurst(Instance(0));
  EXPECT_EQ(Alphas(), (std::vector<float>{3, 1, 0, 0}));
}

TEST_F(EffectsClassesRingBurstTest, KindTwelveDrawsThreeSpiralBands) {
  // Every angle 0, R = 1, A = 0, D = 2: band 1 at x = 2; bands 2 and 3 at y = 2m, the width
  // factor m growing by the band's step after each quad and the edge recomputed at each round.
  PlantBurst({0, 0, 0}, 50, 1, 60, 0x80);
  fx::kDrawSpiralRingBurst(Instance(0));
  ASSERT_EQ(Order(), "aqaqaqaqaqaqaqaqaqaqaqaq");
  const std::vector<KindCall> quads = Calls('q');
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const float h = 0.5f * k;
    ExpectQuad(quads[k], {2, 0, (h + 0.5f) + 4}, {2, 0, h + 4}, {2, 0, h}, {2, 0, h + 0.5f});
  }
  const float band2[4][2] = {{2, 2}, {2, 2.5f}, {3, 3}, {3, 3.5f}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const float h = 1.0f * k;
    ExpectQuad(quads[4 + k], {0, band2[k][1], (h + 1) + 3}, {0, band2[k][0], h + 3},
               {0, band2[k][0], h}, {0, band2[k][1], h + 1});
  }
  const float band3[4][2] = {{2, 2}, {2, 3}, {4, 4}, {4, 5}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const float h = 2.0f * k;
    ExpectQuad(quads[8 + k], {0, band3[k][1], (h + 2) + 3}, {0, band3[k][0], h + 3},
               {0, band3[k][0], h}, {0, band3[k][1], h + 2});
  }
  EXPECT_EQ(Alphas(),
            (std::vector<float>{255, 253, 251, 249, 255, 250, 245, 240, 255, 155, 55, 0}));
  EXPECT_EQ(ReadU32(Instance(0)), 0x81u);
  // The height and the outer radius are not used.
  EXPECT_EQ(ReadFloat(Instance(0) + 0x48), 50.0f);
}

TEST_F(EffectsClassesRingBurstTest, TheSpiralBandsStartAtTheirOwnClockAngles) {
  PlantFloat(kClock, 0.5f);
  PlantBurst({1, 2, 3}, 0, 2, 0);
  fx::kDrawSpiralRingBurst(Instance(0));
  const std::vector<KindCall> quads = Calls('q');
  ASSERT_EQ(quads.size(), 12u);
  // Band 1 at 0.5 x 5 (cos, sin); band 2 at 0.5 x 7 and band 3 at 0.5 x 9 (sin for x, cos for y),
  // m = 1 at the first corner.
  const auto corner = [](float angle, bool x_from_sine, float ax, float ay) {
    const float c = static_cast<float>(vdk::crt::Cos(angle) * 2.0);
    const float s = static_cast<float>(vdk::crt::Sin(angle) * 2.0);
    return KindV3{vdk::ppc::Fmadd(2.0f, x_from_sine ? s : c, ax),
                  vdk::ppc::Fmadd(2.0f, x_from_sine ? c : s, ay), 3.0f};
  };
  EXPECT_EQ(quads[0].points[2], corner(2.5f, false, 1, 2));
  EXPECT_EQ(quads[4].points[2], corner(3.5f, true, 1, 2));
  EXPECT_EQ(quads[8].points[2], corner(4.5f, true, 1, 2));
}

}  // namespace
}  // namespace tavo::test
