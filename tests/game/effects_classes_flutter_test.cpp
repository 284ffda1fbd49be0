// Effect kind 7, the flutter fountain: its set-up (the emitter moved, one instance at a time, the
// array allocated and every quad placed with its axes) and its update (fall, drift, sway, the
// axes rebuilt, the respawn below the floor or outside the cone).
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/math.h>
#include <vdkruntime/crt/random.h>

#include "effects/classes/kinds/flutter/flutter_api.h"
#include "effects_classes_flutter_fixture.h"

namespace flutter_kinds_test {
namespace {

constexpr uint32_t kEmitterPosition = 0x82C18390;
constexpr uint32_t kEmitterDirection = 0x82C18380;
constexpr uint32_t kQuadSize = 144;

// Quad fields.
constexpr uint32_t kQPosition = 0x00;
constexpr uint32_t kQVelocity = 0x10;
constexpr uint32_t kQCentre = 0x20;
constexpr uint32_t kQRestA = 0x30;
constexpr uint32_t kQRestB = 0x40;
constexpr uint32_t kQAxisA = 0x50;
constexpr uint32_t kQAxisB = 0x60;
constexpr uint32_t kQRadius = 0x70;
constexpr uint32_t kQWeight = 0x7C;
constexpr uint32_t kQAlpha = 0x80;
constexpr uint32_t kQFlags = 0x84;
constexpr uint32_t kQAngle = 0x88;

class EffectsClassesFlutterTest : public EffectsClassesFlutterKindsFixture {
 protected:
  void SetUp() override {
    EffectsClassesFlutterKindsFixture::SetUp();
    PlantVector(kPosition, 10.0f, 20.0f, 30.0f, 9.0f);
    PlantVector(kDirection, 1.0f, 0.0f, 0.0f, 8.0f);
  }
  uint32_t Setup(uint32_t count) { return CallSetup(classes::kSetupFlutterFountain, 7, count); }
  uint32_t Quad(uint32_t i) const { return ArrayElement(kQuadSize, i); }
  static float Length(const std::vector<float>& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  }
  static float DotOf(const std::vector<float>& a, const std::vector<float>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  }
};

TEST_F(EffectsClassesFlutterTest, SetupMovesTheEmitterAndFillsTheInstance) {
  EXPECT_EQ(Setup(2), 1u);
  EXPECT_EQ(finds, std::vector<uint32_t>{7});
  EXPECT_EQ(ReadVector(kEmitterPosition), (std::vector<float>{10, 20, 30}));
  EXPECT_EQ(ReadFloat(kEmitterPosition + 12), 9.0f);
  EXPECT_EQ(ReadVector(kEmitterDirection), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(ReadFloat(kEmitterDirection + 12), 8.0f);
  EXPECT_EQ(SizeOf(1), 288u);
  EXPECT_EQ(Word(kHandle), 1u);
  EXPECT_EQ(Word(kCount), 2u);
  EXPECT_EQ(Field(kFloor), 30.0f - 5.0f);  // emitter z - F[0x820099DC]
  EXPECT_EQ(Field(kField5C), 0.0f);
  EXPECT_EQ(Field(kWidth), 0.5f);
  EXPECT_EQ(Field(kHeight), 0.5f);
  EXPECT_EQ(Field(kField68), 0.0f);
}

TEST_F(EffectsClassesFlutterTest, ASecondRequestMovesTheEmitterButIsRefused) {
  found = kInstance + 208;
  PlantVector(kPosition, -1.0f, -2.0f, -3.0f);
  EXPECT_EQ(Setup(4), 0u);
  EXPECT_EQ(ReadVector(kEmitterPosition), (std::vector<float>{-1, -2, -3}));
  EXPECT_EQ(NextHandle(), 1u);
  EXPECT_EQ(vdk::crt::RandSeed(), kSeed);
}

TEST_F(EffectsClassesFlutterTest, AFailedAllocationMarksTheInstanceAndRefusesIt) {
  RefuseAllocations();
  EXPECT_EQ(Setup(3), 0u);
  EXPECT_EQ(Word(kFlags) & 1u, 1u);
  EXPECT_EQ(Word(kCount), 0u);
  EXPECT_EQ(Word(kHandle), 0u);
}

TEST_F(EffectsClassesFlutterTest, AStaleHandleRefusesWithoutMarking) {
  // The heap double hands out handle 1 but no longer knows it when asked.
  RegisterDouble(classes::kResolveEffectHandle, [](uint32_t) { return 0u; });
  EXPECT_EQ(Setup(1), 0u);
  EXPECT_EQ(Word(kFlags), 0u);
  EXPECT_EQ(Word(kHandle), 1u);
  EXPECT_EQ(Word(kCount), 1u);
}

TEST_F(EffectsClassesFlutterTest, CountsWhoseArrayCannotFitTheHeapAreRefusedBeforeAllocating) {
  const CountCase cases[] = {
      {0x1C71, true},        // 144 x 0x1C71 = 0xFFF90: fits
      {0x1C72, false},       // 0x100020: above 0xFFFF0
      {0x1C71C72, false},    // 0x100000020: would wrap to 0x20 in 32 bits
      {0xFFFFFFFF, false},
  };
  ExpectArraysRefused(cases, 144, [this](uint32_t count) { return Setup(count); });
}

TEST_F(EffectsClassesFlutterTest, ACountOfZeroIsAcceptedWithNoElements) {
  EXPECT_EQ(Setup(0), 1u);
  EXPECT_EQ(NextHandle(), 2u);  // an empty array was allocated
  EXPECT_EQ(Word(kHandle), 1u);
  EXPECT_EQ(Word(kCount), 0u);
  EXPECT_EQ(vdk::crt::RandSeed(), kSeed);
}

TEST_F(EffectsClassesFlutterTest, WithoutRandomSpreadEveryQuadTakesTheBaseValues) {
  // A random scale of 0 leaves every draw at its base; the rest axis (-1, -1, -1) passes its
  // threshold at once, and so does the second vector: eighteen rand values per quad.
  PlantFloat(kRandomScaleAt, 0.0f);
  EXPECT_EQ(Setup(1), 1u);
  EXPECT_EQ(RandCallsSince(kSeed), 18);
  const uint32_t q = Quad(0);
  // R = F[0x820091D4] = 2; dx = dy = -2; z takes the fixed offset F[0x820091A0] = 0.75.
  EXPECT_EQ(ReadVector(q + kQPosition), (std::vector<float>{10.0f, 18.0f, 30.75f}));
  EXPECT_EQ(ReadVector(q + kQCentre), (std::vector<float>{10.0f, 18.0f, 30.75f}));
  EXPECT_EQ(ReadFloat(q + kQAngle), 0.25f);
  EXPECT_EQ(ReadFloat(q + 0x8C), -2.0f);
  EXPECT_EQ(ReadFloat(q + kQAlpha), 200.0f);
  EXPECT_EQ(ReadVector(q + kQVelocity), (std::vector<float>{-1.25f, -1.25f, -1.5f}));
  EXPECT_EQ(ReadFloat(q + kQRadius), -2.0f);
  EXPECT_EQ(ReadFloat(q + 0x74), -2.0f);
  EXPECT_EQ(ReadFloat(q + 0x78), -1.0f);
  EXPECT_EQ(ReadFloat(q + kQWeight), 0.5f);
  EXPECT_EQ(ReadU32(q + kQFlags), 0u);
  const float k = 1.0f / std::sqrt(3.0f);
  EXPECT_EQ(ReadVector(q + kQRestA), (std::vector<float>{-k, -k, -k}));
  EXPECT_EQ(ReadVector(q + kQAxisA), (std::vector<float>{-k, -k, -k}));
  // A and the second vector coincide; B is whatever their cross product gives, and the current
  // axis B starts as the rest axis B.
  EXPECT_EQ(ReadBytes(q + kQAxisB, 12), ReadBytes(q + kQRestB, 12));
}

TEST_F(EffectsClassesFlutterTest, TheQuadsValuesComeFromTheRandValuesInTheirOrder) {
  // Thresholds of 0: every rest axis and second vector passes at its first try.
  PlantFloat(0x82009450, 0.0f);
  PlantFloat(0x820092EC, 0.0f);
  EXPECT_EQ(Setup(8), 1u);
  Rng rng{kSeed};
  for (uint32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const uint32_t q = Quad(i);
    const float reach = rng.Draw(8.0f, 2.0f);
    const float dx = rng.Spread(reach);
    const float dy = rng.Spread(reach);
    EXPECT_EQ(ReadFloat(q + kQAngle), rng.Draw(0.25f));
    EXPECT_EQ(ReadFloat(q + 0x8C), rng.Draw(5.0f, -2.0f));
    // x = (D.x R + P.x) + dx, y = (R D.y + dy) + P.y, z = (D.z R + P.z) + 0.75; D = (1, 0, 0).
    EXPECT_EQ(ReadVector(q + kQPosition),
              (std::vector<float>{std::fma(1.0f, reach, 10.0f) + dx,
                                  std::fma(reach, 0.0f, dy) + 20.0f, 30.0f + 0.75f}));
    EXPECT_EQ(ReadFloat(q + kQVelocity), rng.Draw(1.75f, -1.25f));
    EXPECT_EQ(ReadFloat(q + kQVelocity + 4), rng.Draw(1.75f, -1.25f));
    EXPECT_EQ(ReadFloat(q + kQVelocity + 8), rng.Draw(0.75f, -1.5f));
    EXPECT_EQ(ReadFloat(q + kQRadius), rng.Draw(3.0f, -2.0f));
    EXPECT_EQ(ReadFloat(q + 0x74), rng.Draw(3.0f, -2.0f));
    EXPECT_EQ(ReadFloat(q + 0x78), rng.Draw(4.0f, -1.0f));
    EXPECT_EQ(ReadFloat(q + kQWeight), rng.Draw(0.0625f, 0.0f));  // base F[0x820092EC], here 0
    // The rest axis A as drawn, then normalised with its fused squared length.
    const float ax = rng.Draw(2.0f, -1.0f);
    const float ay = rng.Draw(2.0f, -1.0f);
    const float az = rng.Draw(2.0f, -1.0f);
    const float k = 1.0f / std::sqrt(std::fma(az, az, std::fma(ay, ay, ax * ax)));
    EXPECT_EQ(ReadVector(q + kQRestA), (std::vector<float>{ax * k, ay * k, az * k}));
    // The second vector, normalised with its plain (unfused) squared length; B is the unit of
    // A x u, each component a product then a fused multiply-subtract, its length fused again.
    const float ux = rng.Draw(2.0f, -1.0f);
    const float uy = rng.Draw(2.0f, -1.0f);
    const float uz = rng.Draw(2.0f, -1.0f);
    const float ku = 1.0f / std::sqrt((ux * ux + uy * uy) + uz * uz);
    const float nax = ax * k, nay = ay * k, naz = az * k;
    const float nux = ux * ku, nuy = uy * ku, nuz = uz * ku;
    const float cx = std::fma(nay, nuz, -(naz * nuy));
    const float cy = std::fma(naz, nux, -(nax * nuz));
    const float cz = std::fma(nax, nuy, -(nay * nux));
    const float kc = 1.0f / std::sqrt(std::fma(cz, cz, std::fma(cy, cy, cx * cx)));
    EXPECT_EQ(ReadVector(q + kQRestB), (std::vector<float>{cx * kc, cy * kc, cz * kc}));
    EXPECT_EQ(ReadVector(q + kQAxisB), (std::vector<float>{cx * kc, cy * kc, cz * kc}));
  }
  EXPECT_EQ(RandCallsSince(kSeed), 8 * 18);
}

TEST_F(EffectsClassesFlutterTest, AxesArePerpendicularUnitsAndTheCurrentAxesStartAtTheRestAxes) {
  EXPECT_EQ(Setup(5), 1u);
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const uint32_t q = Quad(i);
    const auto a = ReadVector(q + kQRestA);
    const auto b = ReadVector(q + kQRestB);
    EXPECT_NEAR(Length(a), 1.0f, 1e-5f);
    EXPECT_NEAR(Length(b), 1.0f, 1e-5f);
    EXPECT_NEAR(DotOf(a, b), 0.0f, 1e-5f);
    EXPECT_EQ(ReadVector(q + kQAxisA), a);
    EXPECT_EQ(ReadVector(q + kQAxisB), b);
    EXPECT_EQ(ReadVector(q + kQCentre), ReadVector(q + kQPosition));
  }
}

TEST_F(EffectsClassesFlutterTest, TheRejectionLoopsDrawThreeValuesPerTry) {
  // Thresholds high enough that many tries fail: the draws counted on a model of the loops.
  PlantFloat(0x82009450, 2.0f);
  PlantFloat(0x820092EC, 1.5f);
  EXPECT_EQ(Setup(3), 1u);
  Rng rng{kSeed};
  int expected = 0;
  for (int quad = 0; quad < 3; ++quad) {
    for (int n = 0; n < 12; ++n) rng.Next();
    expected += 12;
    float x, y, z;
    do {
      x = rng.Draw(2.0f, -1.0f);
      y = rng.Draw(2.0f, -1.0f);
      z = rng.Draw(2.0f, -1.0f);
      expected += 3;
    } while (std::fma(z, z, std::fma(y, y, x * x)) <= 2.0f);
    do {
      x = rng.Draw(2.0f, -1.0f);
      y = rng.Draw(2.0f, -1.0f);
      z = rng.Draw(2.0f, -1.0f);
      expected += 3;
    } while ((x * x + y * y) + z * z <= 1.5f);
  }
  EXPECT_GT(expected, 3 * 18);
  EXPECT_EQ(RandCallsSince(kSeed), expected);
}

TEST_F(EffectsClassesFlutterTest, SetupAndUpdatesKeepNoAddressAcrossAMovingHeap) {
  PlantFloat(kFrameDelta, 0.05f);
  ExpectTheSameOnAMovingHeap(
      6 * kQuadSize, [&] { return Setup(6); },
      [&] {
        PlantFloat(kInstance + kFloor, 29.0f);  // some quads respawn
        classes::kUpdateFlutterFountain(kInstance);
      });
}

TEST_F(EffectsClassesFlutterTest, ThresholdsNoVectorCanPassStopTheRejectionLoopsAfterTheirCap) {
  // With infinite thresholds no vector is ever long enough: each loop stops after 4096 tries.
  PlantFloat(0x82009450, std::numeric_limits<float>::infinity());
  PlantFloat(0x820092EC, std::numeric_limits<float>::infinity());
  EXPECT_EQ(Setup(1), 1u);
  EXPECT_EQ(RandCallsSince(kSeed), 12 + 2 * 3 * 4096);
}

TEST_F(EffectsClassesFlutterTest, AVectorNoLongerThanItsThresholdIsDrawnAgain) {
  // A random scale of 0 draws (-1, -1, -1) at every try, of squared length 3: a threshold of 3
  // rejects it (the loop runs to its cap), one just below takes it at once.
  struct Case {
    float axis_threshold, second_threshold;
    int draws;
  };
  const Case cases[] = {{3.0f, 2.875f, 12 + 3 * 4096 + 3},
                        {2.875f, 3.0f, 12 + 3 + 3 * 4096},
                        {2.875f, 2.875f, 18}};
  PlantFloat(kRandomScaleAt, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draws);
    classes::kResetEffectHeap();
    PlantFloat(0x82009450, c.axis_threshold);
    PlantFloat(0x820092EC, c.second_threshold);
    const uint32_t seed = vdk::crt::RandSeed();
    ASSERT_EQ(Setup(1), 1u);
    EXPECT_EQ(RandCallsSince(seed), c.draws);
  }
}

// ---- The update

class EffectsClassesFlutterUpdateTest : public EffectsClassesFlutterTest {
 protected:
  // One quad with its sway angle about to reach 0 (si = 0, co = 1) and a plane whose normal is z.
  void SetUp() override {
    EffectsClassesFlutterTest::SetUp();
    PlantFloat(kRandomScaleAt, 0.0f);
    ASSERT_EQ(Setup(1), 1u);
    q = Quad(0);
    Arrange();
  }
  void Arrange() {
    PlantFloat(kInstance + kFloor, 0.0f);
    PlantVector(kEmitterPosition, 11.0f, 25.0f, 20.0f);
    PlantVector(kEmitterDirection, 0.0f, 0.0f, 1.0f);
    PlantFloat(kFrameDelta, 0.05f);
    PlantFloat(0x8200FE90, 0.5f);  // the step cap
    PlantVector(q + kQAxisA, 1.0f, 0.0f, 0.0f);
    PlantVector(q + kQAxisB, 0.0f, 1.0f, 0.0f);
    PlantVector(q + kQVelocity, 2.0f, 4.0f, -1.0f);
    PlantFloat(q + kQWeight, 2.0f);
    PlantFloat(q + kQAngle, -1.0f);
    PlantVector(q + kQCentre, 10.0f, 20.0f, 30.0f);
    PlantFloat(q + kQRadius, 3.0f);
    PlantVector(q + kQRestA, 0.6f, 0.5f, 0.0f);
    PlantVector(q + kQRestB, 0.0f, -0.5f, 0.866f);
    seed = vdk::crt::RandSeed();
  }
  void Update() { classes::kUpdateFlutterFountain(kInstance); }
  uint32_t q = 0;
  uint32_t seed = 0;
};

TEST_F(EffectsClassesFlutterUpdateTest, AQuadFallsDriftsAndSwaysWithItsAxesRebuilt) {
  PlantFloat(kFrameDelta, 0.5f);
  Update();
  // Normal (0, 0, 1): d = G2 = -1, s = 1, q = 0. vz = -1 - (2 x 0.5) x 3 = -4.
  EXPECT_EQ(ReadFloat(q + kQVelocity + 8), -4.0f);
  EXPECT_EQ(ReadFloat(q + kQAngle), 0.0f);  // 0.5 x 2 - 1
  // Centre: x + (2 x 1) x 0.5, y + (1 x 4) x 0.5, z + (0 x -4) x 0.5.
  EXPECT_EQ(ReadVector(q + kQCentre), (std::vector<float>{11.0f, 22.0f, 30.0f}));
  // Position: centre + radius x (sin 0, cos 0, -).
  EXPECT_EQ(ReadVector(q + kQPosition), (std::vector<float>{11.0f, 25.0f, 30.0f}));
  EXPECT_EQ(ReadVector(q + kQAxisA), (std::vector<float>{0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(ReadVector(q + kQAxisB), (std::vector<float>{0.0f, -1.0f, 0.0f}));
  // Straight above the emitter along its direction: kept, no rand value drawn.
  EXPECT_EQ(vdk::crt::RandSeed(), seed);
  EXPECT_EQ(Word(kFlags), 0u);
}

TEST_F(EffectsClassesFlutterUpdateTest, ATiltedQuadFollowsTheStepsWithEveryTermInPlay) {
  // Axes, angles and constants chosen so that no term vanishes: every component of the plane's
  // normal, both tilt gains, the length K1 and the sine and cosine of general angles; values
  // whose products round, so that a step fused where it should not be (or the reverse) shows.
  const float k1 = 1.5f, g1 = 0.3f, g2 = -0.75f, pull = 3.0f, turn = 2.0f;
  struct Case {
    float angle, weight, vz, centre_z, ax;
  };
  const Case cases[] = {{0.3f, 1.12f, -1.1f, 0.3f, 0.5f},    {1.1f, 1.7f, 0.37f, -0.7f, 0.31f},
                        {2.7f, 0.37f, -2.9f, 0.11f, 0.93f},  {-0.9f, 2.9f, 1.01f, 1.3f, -0.45f},
                        {4.4f, 1.01f, -0.61f, -0.2f, 0.77f}, {0.05f, 0.61f, 0.77f, 0.9f, 0.13f}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.angle);
    Arrange();
    PlantFloat(0x82005388, k1);
    PlantFloat(0x82005390, g1);
    PlantFloat(0x82005DBC, g2);
    PlantFloat(0x82009388, -2.0f);  // no agreement is that low: the quad stays
    PlantFloat(kInstance + kFloor, -1000.0f);
    const float t = 0.3f;
    PlantFloat(kFrameDelta, t);
    const float ax = row.ax, ay = 0.25f, az = 0.75f, bx = -0.25f, by = 0.5f, bz = 0.125f;
    PlantVector(q + kQAxisA, ax, ay, az);
    PlantVector(q + kQAxisB, bx, by, bz);
    const float rax = 0.6f, ray = 0.5f, raz = 0.7f, rbx = 0.2f, rby = -0.5f, rbz = 0.866f;
    PlantVector(q + kQRestA, rax, ray, raz);
    PlantVector(q + kQRestB, rbx, rby, rbz);
    PlantFloat(q + kQAngle, row.angle);
    PlantFloat(q + kQWeight, row.weight);
    PlantFloat(q + kQVelocity + 8, row.vz);
    PlantFloat(q + kQCentre + 8, row.centre_z);
    Update();

    // Normal c = a x b, each a product then a fused multiply-subtract.
    const float cx = std::fma(ay, bz, -(az * by));
    const float cy = std::fma(bx, az, -(ax * bz));
    const float cz = std::fma(ax, by, -(ay * bx));
    const float k = k1 / std::sqrt(std::fma(cz, cz, std::fma(cy, cy, cx * cx)));
    float d = (cx * k) * g1;
    d = std::fma(cy * k, g1, d);
    d = std::fma(k * cz, g2, d);
    const float s = d * d;
    const float qq = k1 - s;
    // vz - (weight x t) x F[0x82009BE4]: a product, then one fused negative multiply-subtract.
    const float vz = std::fma(-(row.weight * t), pull, row.vz);
    EXPECT_EQ(ReadFloat(q + kQVelocity + 8), vz);
    const float angle = std::fma(t, turn, row.angle);
    EXPECT_EQ(ReadFloat(q + kQAngle), angle);
    const float cenx = std::fma(2.0f * s, t, 10.0f);
    const float ceny = std::fma(s * 4.0f, t, 20.0f);
    const float cenz = std::fma((qq * qq) * vz, t, row.centre_z);
    EXPECT_EQ(ReadVector(q + kQCentre), (std::vector<float>{cenx, ceny, cenz}));
    const float co = static_cast<float>(vdk::crt::Cos(angle));
    const float si = static_cast<float>(vdk::crt::Sin(angle));
    EXPECT_EQ(ReadVector(q + kQPosition),
              (std::vector<float>{std::fma(3.0f, si, cenx), std::fma(3.0f, co, ceny), cenz}));
    auto unit = [&](float x, float y, float z) {
      const float f = k1 / std::sqrt(std::fma(z, z, std::fma(y, y, x * x)));
      return std::vector<float>{x * f, y * f, z * f};
    };
    EXPECT_EQ(ReadVector(q + kQAxisA), unit(rax * si, ray * co, (raz * si) * co));
    EXPECT_EQ(ReadVector(q + kQAxisB), unit(si * rbx, rby * co, co * (rbz * si)));
    EXPECT_EQ(vdk::crt::RandSeed(), seed);
  }
}

TEST_F(EffectsClassesFlutterUpdateTest, TheConeTestRespawnsOnlyBelowItsBound) {
  // The quad ends at (11, 25, 30) and the emitter sits at (11, 25, 20) looking along D: the
  // agreement m is D.z; strictly below F[0x82009388] respawns, equal keeps.
  struct Case {
    float bound;
    bool respawns;
  };
  const Case cases[] = {{0.5f, false}, {1.0f, false}, {1.0625f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bound);
    Arrange();
    PlantFloat(kFrameDelta, 0.5f);
    PlantFloat(0x82009388, c.bound);
    Update();
    EXPECT_EQ(RandCallsSince(seed), c.respawns ? 19 : 0);
  }
}

TEST_F(EffectsClassesFlutterUpdateTest, TheStepIsCutToTheCap) {
  PlantFloat(kFrameDelta, 4.0f);  // cut to 0.5: the same frame as above
  Update();
  EXPECT_EQ(ReadFloat(q + kQVelocity + 8), -4.0f);
  EXPECT_EQ(ReadFloat(q + kQAngle), 0.0f);
}

TEST_F(EffectsClassesFlutterUpdateTest, AQuadBelowTheFloorOrOutsideTheConeIsRespawned) {
  struct Case {
    const char* name;
    float floor;
    float direction_x;
  };
  const Case cases[] = {{"below the floor", 100.0f, 0.0f}, {"outside the cone", 0.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arrange();
    PlantFloat(kFrameDelta, 0.5f);
    PlantFloat(kInstance + kFloor, c.floor);
    PlantVector(kEmitterDirection, c.direction_x, 0.0f, 1.0f - c.direction_x);
    PlantU32(q + kQFlags, 0);
    Update();
    // The respawn with a random scale of 0: R = 2, dx = dy = dz = -2, at the emitter's position
    // plus R x D + d; thirteen values, then three for each rejection loop.
    const float dx = c.direction_x;
    EXPECT_EQ(ReadVector(q + kQPosition),
              (std::vector<float>{11.0f + (2.0f * dx - 2.0f), 25.0f - 2.0f,
                                  20.0f + (2.0f * (1.0f - dx) - 2.0f)}));
    EXPECT_EQ(ReadVector(q + kQCentre), ReadVector(q + kQPosition));
    EXPECT_EQ(ReadVector(q + kQVelocity), (std::vector<float>{-1.25f, -1.25f, -1.5f}));
    EXPECT_EQ(ReadFloat(q + kQAngle), 0.25f);
    EXPECT_EQ(RandCallsSince(seed), 19);
    EXPECT_EQ(ReadU32(q + kQFlags), 0u);
  }
}

TEST_F(EffectsClassesFlutterUpdateTest, TheRespawnDrawsItsHeightOffsetAfterTheOtherTwo) {
  PlantFloat(kRandomScaleAt, kRandomScale);
  PlantFloat(kFrameDelta, 0.5f);
  PlantFloat(kInstance + kFloor, 100.0f);
  PlantVector(kEmitterDirection, 0.6f, 0.0f, 0.8f);
  Update();
  Rng rng{seed};
  const float reach = rng.Draw(8.0f, 2.0f);
  const float dx = rng.Spread(reach);
  const float dy = rng.Spread(reach);
  const float dz = rng.Spread(reach);
  EXPECT_EQ(ReadVector(q + kQPosition),
            (std::vector<float>{11.0f + std::fma(reach, 0.6f, dx), 25.0f + std::fma(reach, 0.0f, dy),
                                20.0f + std::fma(reach, 0.8f, dz)}));
  EXPECT_EQ(ReadFloat(q + kQAngle), rng.Draw(0.25f));
  EXPECT_EQ(ReadFloat(q + kQAlpha), 200.0f);
}

TEST_F(EffectsClassesFlutterUpdateTest, AQuadAtTheEmitterHasNoDirectionAndStays) {
  // The new position (11, 25, 30) is the emitter: n = 0 x inf = NaN, m is NaN, the quad stays.
  PlantFloat(kFrameDelta, 0.5f);
  PlantVector(kEmitterPosition, 11.0f, 25.0f, 30.0f);
  Update();
  EXPECT_EQ(ReadVector(q + kQPosition), (std::vector<float>{11.0f, 25.0f, 30.0f}));
  EXPECT_EQ(vdk::crt::RandSeed(), seed);
}

TEST_F(EffectsClassesFlutterUpdateTest, AnInactiveQuadIsNeitherMovedNorRespawned) {
  PlantU32(q + kQFlags, 1);
  PlantFloat(kInstance + kFloor, 100.0f);
  const auto before = ReadBytes(q, kQuadSize);
  Update();
  EXPECT_EQ(ReadBytes(q, kQuadSize), before);
  EXPECT_EQ(vdk::crt::RandSeed(), seed);
}

TEST_F(EffectsClassesFlutterUpdateTest, WithoutAHandleTheInstanceEndsAndWithAStaleOneNothingHappens) {
  ExpectAStaleHandleIsLeftAndNoHandleEnds([this] { Update(); });
}

TEST_F(EffectsClassesFlutterUpdateTest, TheWalkStopsAtTheArrayWhateverTheCountSays) {
  PlantU32(kInstance + kCount, 1000);
  // A neighbour object right after the one-quad array (the allocation may move the array).
  const uint32_t neighbour = classes::kAllocEffectObject(4 * kQuadSize);
  for (uint32_t at = DataOf(neighbour); at < DataOf(neighbour) + 4 * kQuadSize; at += 4) {
    PlantU32(at, 0xA5A5A5A5);
  }
  q = Quad(0);
  const uint32_t beyond = q + kQuadSize;
  const auto before = ReadBytes(beyond, 16 + 4 * kQuadSize);
  PlantFloat(kFrameDelta, 0.5f);
  Update();
  EXPECT_EQ(ReadFloat(q + kQAngle), 0.0f);
  EXPECT_EQ(ReadBytes(beyond, 16 + 4 * kQuadSize), before);
  EXPECT_TRUE(classes::CheckEffectHeap().empty());
}

}  // namespace
}  // namespace flutter_kinds_test
