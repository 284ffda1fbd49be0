// Effect kind 18's Draw: fifty triangle pairs from the cosine table and the effect clock.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>

#include "effects/classes/kinds/swirl/swirl_api.h"
#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace {

namespace classes = tavo::effects::classes;
namespace passes = tavo::render::passes;

constexpr uint32_t kInstance = 0x82C08FC0;
constexpr uint32_t kClock = 0x8288B40C;
constexpr uint32_t kView = 0x82C08FA0;
// The table has 512 floats, and indices are reduced to their low nine bits.
constexpr uint32_t kTable = 0x82C18940;

// The triangle pair call: corners 0..2 in r4..r6 and 3..5 in the caller's frame words +0x54,
// +0x5C and +0x64, the texture coordinates f1..f8, the material in the frame word +0x8C.
using PairLayout =
    vdk::guest::SignatureTraits<decltype(passes::kDrawMaterialTrianglePair)::Signature>;
using Where = vdk::guest::ArgLocation::Kind;
// These checks tie argument positions to registers and stack words at compile time. The double
// below gets its arguments by this layout, so a change to the signature would stop the build
// instead of quietly mixing up corners and coordinates.
static_assert(PairLayout::kLayout[1].reg == 4 && PairLayout::kLayout[3].reg == 6);
static_assert(PairLayout::kLayout[4].kind == Where::kFloat && PairLayout::kLayout[4].reg == 1);
static_assert(PairLayout::kLayout[7].kind == Where::kFloat && PairLayout::kLayout[7].reg == 4);
// Stack slots are 8 bytes wide and a 32-bit argument sits in the second half, hence the + 4: slot
// 0x50 holds its word at 0x54.
static_assert(PairLayout::kLayout[8].kind == Where::kStack &&
              PairLayout::kLayout[8].stack_offset + 4 == 0x54);
static_assert(PairLayout::kLayout[9].stack_offset + 4 == 0x5C);
static_assert(PairLayout::kLayout[10].stack_offset + 4 == 0x64);
static_assert(PairLayout::kLayout[11].reg == 5 && PairLayout::kLayout[14].reg == 8);
// The four floats before the material travel in registers but still use up slots: argument 15 is
// seven slots after argument 8, so 0x50 + 7 x 8 = 0x88, and the word is at 0x8C.
static_assert(PairLayout::kLayout[15].kind == Where::kStack &&
              PairLayout::kLayout[15].stack_offset + 4 == 0x8C);

struct Corner {
  float x, y, z;
  // Comparison is exact for each component, so the model below has to round in the same places as
  // the draw.
  bool operator==(const Corner&) const = default;
};

// Corners 0 to 2 form the first triangle and 3 to 5 the second, in the order in which the call
// names them.
struct Pair {
  uint32_t view;
  Corner c[6];
  float f[8];
  uint32_t material;
};

// The constants the draw reads, by their letters.
struct Constants {
  // The first three keep their defaults in the tests here; the others are set by name in each
  // test.
  float zero = 0.0f, one = 1.0f, half = 0.5f, kt, ka, kb, kc1, kc2, kp, kq, kf, kw, kz, kr, kph,
        kal;
};

class EffectsClassesSwirlTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantU32(kView, 0x82D00100);
    PlantU32(kInstance + 0x0C, 0x82D70000);
    RegisterDouble(passes::kSetRenderAlpha, [this](double a) { alphas_.push_back(a); });
    // The corners arrive as addresses, so their values are read during the call, before the caller
    // can reuse that memory for the next pair.
    RegisterDouble(passes::kDrawMaterialTrianglePair,
                   [this](uint32_t view, uint32_t c0, uint32_t c1, uint32_t c2, float f1,
                          float f2, float f3, float f4, uint32_t c3, uint32_t c4, uint32_t c5,
                          float f5, float f6, float f7, float f8, uint32_t material) {
                     pairs_.push_back({view,
                                       {Read(c0), Read(c1), Read(c2), Read(c3), Read(c4),
                                        Read(c5)},
                                       {f1, f2, f3, f4, f5, f6, f7, f8},
                                       material});
                   });
  }
  Corner Read(uint32_t a) const { return {ReadFloat(a), ReadFloat(a + 4), ReadFloat(a + 8)}; }
  void Plant(const Constants& k) {
    const std::pair<uint32_t, float> values[] = {
        {0x82005390, k.zero}, {0x82005388, k.one}, {0x820056A8, k.half}, {0x820056A4, k.kt},
        {0x8200FB88, k.ka},   {0x8200F40C, k.kb},  {0x8200FB7C, k.kc1},  {0x8200FB78, k.kc2},
        {0x8200FA90, k.kp},   {0x8200FA98, k.kq},  {0x8200FB84, k.kf},   {0x820099AC, k.kw},
        {0x8200F4E4, k.kz},   {0x820091D4, k.kr},  {0x8200FEF8, k.kph},  {0x820093B4, k.kal}};
    for (const auto& [a, v] : values) PlantFloat(a, v);
  }
  // The same values go to guest memory and to the host copy, which is what lets the model look up
  // exactly what the draw sees.
  void PlantTable(float (*entry)(uint32_t)) {
    for (uint32_t i = 0; i < 512; ++i) {
      table_[i] = entry(i);
      PlantFloat(kTable + 4 * i, table_[i]);
    }
  }
  void Instance(Corner p, float size, float mode) {
    PlantFloat(kInstance + 0x38, p.x), PlantFloat(kInstance + 0x3C, p.y);
    PlantFloat(kInstance + 0x40, p.z);
    PlantFloat(kInstance + 0x90, size), PlantFloat(kInstance + 0x94, mode);
  }

  // The text's draw, step by step, on the host.
  int32_t Int(float v) const { return vdk::ppc::ConvertToInt32TowardZero(v); }
  // The fraction keeps its sign, so -1.25 gives -0.25. Beyond the 32-bit range the integer part
  // saturates and the result stays huge instead of falling below 1.
  float Fr(float v) const { return v - static_cast<float>(Int(v)); }
  // Masking makes negative indices count back from the end: -1 becomes 511.
  float S(int64_t k) const { return table_[static_cast<uint64_t>(k) & 511]; }
  Corner Off(const Constants& k, float p, float q, float z) const {
    // In a cosine table of 512 entries a quarter turn is 128, so entry 128 - i is the sine for
    // index i. The subtraction is done in 64 bits because 128 - INT32_MIN does not fit in 32.
    const float cp = S(Int((k.kf * p) * k.kp)), sp = S(128 - int64_t{Int((k.kf * p) * k.kq)});
    const float cq = S(Int((k.kf * q) * k.kp)), sq = S(128 - int64_t{Int((k.kf * q) * k.kq)});
    return {z * ((cp + sp) * cq + sq), z * (cq - (cp + sp) * sq), z * (cp - sp)};
  }
  // Rebuilds the fifty pairs on the host and compares them exactly. The size checks come first
  // because the loop indexes both recordings up to 49.
  void ExpectModel(const Constants& k, float clock, Corner p, float size, bool mode) const {
    ASSERT_EQ(pairs_.size(), 50u);
    ASSERT_EQ(alphas_.size(), 50u);
    const float t = k.kt * clock, a = t * k.ka, b = k.kb * t, ph = t * k.kph, z = k.kz * size;
    float x = k.zero;
    for (uint32_t n = 0; n < 50; ++n) {
      const float a1 = x * k.kc1 + a, a2 = b + x * k.kc2;
      // The second point starts from the phases of the first and adds a swing of width kw, a sine
      // for one phase and a cosine for the other.
      const float b1 = S(128 - int64_t{Int((x + t) * k.kq)}) * k.kw + a1;
      const float b2 = S(Int(k.kp * (x + t))) * k.kw + a2;
      Corner o1 = Off(k, Fr(a1), Fr(a2), z), o2 = Off(k, Fr(b1), Fr(b2), z);
      if (mode) o1.z = std::fabs(o1.z), o2.z = std::fabs(o2.z);
      // The scaled points q1 and q2 lie kr times as far from the centre as the plain offsets. The
      // triangles are q1, m1, m2 and m1, q2, m2, so they share the edge between the two midpoints.
      const Corner q1{p.x + k.kr * o1.x, p.y + k.kr * o1.y, p.z + k.kr * o1.z};
      const Corner q2{p.x + k.kr * o2.x, p.y + k.kr * o2.y, p.z + k.kr * o2.z};
      const Corner m1{(q1.x + q2.x) * k.half, (q1.y + q2.y) * k.half, (q1.z + q2.z) * k.half};
      // The centre is added to each offset before the two are summed; a shorter form with the same
      // algebra could round differently.
      const Corner m2{((p.x + o1.x) + (p.x + o2.x)) * k.half,
                      ((p.y + o1.y) + (p.y + o2.y)) * k.half,
                      ((p.z + o1.z) + (p.z + o2.z)) * k.half};
      const Pair& got = pairs_[n];
      EXPECT_EQ(got.c[0], q1) << n;
      EXPECT_EQ(got.c[1], m1) << n;
      EXPECT_EQ(got.c[2], m2) << n;
      EXPECT_EQ(got.c[3], m1) << n;
      EXPECT_EQ(got.c[4], q2) << n;
      EXPECT_EQ(got.c[5], m2) << n;
      const float alpha = Fr(S(Int((x * k.kc2) * k.kp)) + ph) * k.kal;
      // The alpha is worked in single precision and only then widened to the double that the call
      // takes.
      EXPECT_EQ(alphas_[n], double{alpha}) << n;
      x = x + k.one;
    }
  }

  float table_[512] = {};
  std::vector<double> alphas_;
  std::vector<Pair> pairs_;
};

TEST_F(EffectsClassesSwirlTest, AtClockZeroEveryPairTakesTheTablesFirstEntries) {
  // t = 0 and Kc1 = Kc2 = Kw = 0: every phase is 0, so O1 = O2 = Z (S0 x S0 + S128 ... ) with
  // S[0] = 0 and S[128] = 128: Z (128, -16384, -128), Z = 1 x 0.5.
  Constants k{.kt = 1, .ka = 3, .kb = 5, .kc1 = 0, .kc2 = 0, .kp = 1, .kq = 1, .kf = 1, .kw = 0,
              .kz = 1, .kr = 2, .kph = 7, .kal = 4};
  Plant(k);
  PlantTable([](uint32_t i) { return static_cast<float>(i); });
  PlantFloat(kClock, 0.0f);
  Instance({1.0f, 2.0f, 3.0f}, 0.5f, 0.0f);  // mode off
  classes::kDrawSwirlEffect(kInstance);
  ASSERT_EQ(pairs_.size(), 50u);
  EXPECT_EQ(pairs_[0].c[0], (Corner{129.0f, -16382.0f, -125.0f}));  // P + 2 (64, -8192, -64)
  EXPECT_EQ(pairs_[0].c[2], (Corner{65.0f, -8190.0f, -61.0f}));     // P + O
  // Both offsets are equal here, so the midpoint of the two scaled points is the point itself.
  EXPECT_EQ(pairs_[0].c[1], pairs_[0].c[0]);
  EXPECT_EQ(pairs_[49].c[4], pairs_[0].c[0]);
  EXPECT_EQ(alphas_[0], 0.0);
  const float coords[8] = {0.0f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pairs_[0].f[i], coords[i]) << i;
  EXPECT_EQ(pairs_[0].view, 0x82D00100u);
  EXPECT_EQ(pairs_[0].material, 0x82D70000u);
}

TEST_F(EffectsClassesSwirlTest, TheModeMakesTheThirdComponentsNonNegative) {
  Constants k{.kt = 1, .ka = 3, .kb = 5, .kc1 = 0, .kc2 = 0, .kp = 1, .kq = 1, .kf = 1, .kw = 0,
              .kz = 1, .kr = 2, .kph = 7, .kal = 4};
  Plant(k);
  PlantTable([](uint32_t i) { return static_cast<float>(i); });
  PlantFloat(kClock, 0.0f);
  // The mode counts as on when it is not equal to zero, and NaN passes that test as well. The
  // offset z of -64 then becomes 64.
  for (const float mode : {1.0f, std::nanf("")}) {
    pairs_.clear();
    Instance({1.0f, 2.0f, 3.0f}, 0.5f, mode);
    classes::kDrawSwirlEffect(kInstance);
    ASSERT_EQ(pairs_.size(), 50u);
    EXPECT_EQ(pairs_[0].c[0].z, 131.0f);  // 3 + 2 x 64
  }
}

TEST_F(EffectsClassesSwirlTest, EveryPairFollowsTheTableAndTheClock) {
  Constants k{.kt = 0.001f, .ka = 0.37f, .kb = 0.53f, .kc1 = 0.11f, .kc2 = 0.17f, .kp = 512.0f,
              .kq = 512.0f, .kf = 0.25f, .kw = 0.3f, .kz = 0.7f, .kr = 1.5f, .kph = 0.9f,
              .kal = 255.0f};
  Plant(k);
  // The step is 2 pi / 512, so the table covers one full turn.
  PlantTable([](uint32_t i) { return static_cast<float>(std::cos(i * 0.012271847)); });
  PlantFloat(kClock, 1234.5f);
  Instance({5.0f, -6.0f, 7.0f}, 3.0f, 1.0f);
  classes::kDrawSwirlEffect(kInstance);
  ExpectModel(k, 1234.5f, {5.0f, -6.0f, 7.0f}, 3.0f, true);
}

TEST_F(EffectsClassesSwirlTest, AHugeClockSaturatesTheIndexAndNegativeIndicesWrap) {
  Constants k{.kt = 1, .ka = -0.37f, .kb = 0.53f, .kc1 = -0.11f, .kc2 = -0.17f, .kp = 512.0f,
              .kq = -512.0f, .kf = 1.0f, .kw = 0.3f, .kz = 0.7f, .kr = 1.5f, .kph = 0.9f,
              .kal = 2.0f};
  Plant(k);
  // Neighbouring entries differ, so an index that is off by one changes the result.
  PlantTable([](uint32_t i) { return static_cast<float>(i % 7) - 3.0f; });
  // At 3e30 a product with kq = -512 saturates to INT32_MIN; 128 minus that is 2147483776, whose
  // low nine bits are 128. The clock of 12.75 stays in range, and the negative constants give it
  // negative indices.
  for (const float clock : {3e30f, -3e30f, 12.75f}) {
    pairs_.clear();
    alphas_.clear();
    PlantFloat(kClock, clock);
    Instance({0.0f, 0.0f, 0.0f}, 1.0f, 0.0f);
    classes::kDrawSwirlEffect(kInstance);
    ExpectModel(k, clock, {0.0f, 0.0f, 0.0f}, 1.0f, false);
  }
}

}  // namespace
