// The sprite lines (kinds 10 and 13): refresh by kind and truncated key, the fixed-length run of
// billboards with its atlas frames, the random and steady alphas, the finish, the lowering
// finish and the empty updates.
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/classes/kinds/sprite_line/sprite_line_api.h"
#include "effects_classes_quad_kinds_fixture.h"
#include "effects_particles_rand_model.h"

namespace tavo::test {
namespace {

namespace fx = effects::classes;

// The tests plant line records in the instance table, run a create, draw or finish function, and
// compare the records and the captured calls: 'b' for a billboard and 'a' for an alpha. RandModel
// supplies the random sequence that the flicker draw should consume.
class EffectsClassesSpriteLineTest : public EffectsClassesQuadKindsFixture {
 protected:
  void SetUp() override {
    EffectsClassesQuadKindsFixture::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DB8, 255.0f);
    PlantFloat(0x82005D9C, 0.5f);
    // The run is 2 x 4 = 8 long, and the spacing is that length times the step factor of the kind:
    // 8 x 0.25 = 2 for kind 10 and 8 x 0.125 = 1 for kind 13.
    PlantFloat(0x820091D4, 4.0f);    // half length of the run
    PlantFloat(0x820056A4, 0.25f);   // kind 10 step factor
    PlantFloat(0x8200FE90, 0.125f);  // kind 13 step factor
    PlantFloat(0x8200FEA0, 1.0f);    // kind 10 time scale
    PlantFloat(0x8200FBB8, 0.5f);    // kind 13 time scale
    // The first frame is the fraction of the scaled elapsed time times 16, and a cell of 0.25 lays
    // the frames out four to a row.
    PlantFloat(0x82009B40, 16.0f);   // atlas frames
    PlantFloat(0x8200F41C, 0.25f);   // atlas cell
    PlantFloat(0x82009398, 3.0f);    // kind 13 width and height
    // With the two constants below, this makes the flicker alpha: (r x 2) x scale + 10 for a
    // random integer r.
    PlantFloat(0x820093B4, 2.0f);
    PlantFloat(0x82009F18, RandModel::kScale);
    PlantFloat(0x8200DD54, 10.0f);
  }

  // A live or new line: kind, key, points A and B, spawn time, flags.
  void PlantLine(uint32_t index, uint32_t kind, float key, KindV3 a, KindV3 b,
                 int32_t spawn_time = 10, uint32_t flags = 0) {
    const uint32_t at = Instance(index);
    PlantU32(at + 0x00, flags);
    PlantU32(at + 0x04, kind);
    PlantU32(at + 0x0C, kMaterial);
    PlantU32(at + 0x28, static_cast<uint32_t>(spawn_time));
    PlantVec(at + 0x38, a);
    // The word after each point gets its own value, so that a refresh can be seen to copy four
    // words and not just three.
    PlantFloat(at + 0x44, 7.0f);
    PlantVec(at + 0x48, b);
    PlantFloat(at + 0x54, 8.0f);
    PlantFloat(at + 0xC0, key);
  }

  uint32_t Create(uint32_t index, uint32_t kind, float key) {
    // The key is the first float argument. The live count is not touched here, so a test that
    // wants a search must set it and place the new record at or beyond that index.
    return fx::kCreateSpriteLine(kind, Instance(index), 0, 0, 0, 0, 0, 0, kMaterial, 0, key, 0.0f,
                                 0.0f, 0.0f, 0, 0);
  }
};

TEST_F(EffectsClassesSpriteLineTest, ANewLineIsKeptWithItsKeyAndFields) {
  PlantLine(0, 10, 0.0f, {1, 2, 3}, {4, 5, 6});
  EXPECT_EQ(Create(0, 10, 3.5f), 1u);
  EXPECT_EQ(ReadFloat(Instance(0) + 0xC0), 3.5f);
  EXPECT_EQ(ReadFloat(Instance(0) + 0x60), 1.0f);
  EXPECT_EQ(ReadFloat(Instance(0) + 0x64), 1.0f);
  EXPECT_EQ(ReadFloat(Instance(0) + 0x58), 255.0f);
}

TEST_F(EffectsClassesSpriteLineTest, KeysMatchByTheirTruncatedValuesWithinOneKind) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    uint32_t live_kind;
    float live_key;
    uint32_t new_kind;
    float new_key;
    bool refreshes;
  };
  // Truncation goes toward zero: -0.5 and 0.5 both become 0 and match, while -1.0 stays -1 and
  // -0.9 becomes 0, so they differ. NaN matches NaN only because the integers are compared, as a
  // float comparison would call them unequal.
  const Case cases[] = {
      {10, 3.2f, 10, 3.9f, true},
      {10, -0.5f, 10, 0.5f, true},
      {13, 7.0f, 13, 7.99f, true},
      {10, 3.0f, 10, 4.0f, false},
      {10, 5.0f, 13, 5.0f, false},
      {13, -1.0f, 13, -0.9f, false},
      // Out of range keys saturate: 2^31 and above to 2147483647, NaN and -2^31 and below to
      // -2147483648.
      {10, 1e30f, 10, 3e9f, true},
      {10, kNaN, 10, kNaN, true},
      {10, -1e30f, 10, kNaN, true},
      {10, kInf, 10, -kInf, false},
      {13, kNaN, 13, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.live_key << " against " << c.new_key);
    // A refresh overwrites the live record, so it is planted afresh for each case. The flags 0x11
    // and spawn time 4 let the checks tell a cleared field from a kept one.
    PlantLine(0, c.live_kind, c.live_key, {1, 1, 1}, {2, 2, 2}, 4, 0x11);
    PlantU32(kInstanceCount, 1);
    // The live count is 1, so this record at index 1 lies outside the search and cannot match
    // itself.
    PlantLine(1, c.new_kind, 0.0f, {5, 6, 7}, {8, 9, 10});
    PlantFloat(Instance(1) + 0x44, 17.0f);
    PlantFloat(Instance(1) + 0x54, 18.0f);
    const uint32_t result = Create(1, c.new_kind, c.new_key);
    if (c.refreshes) {
      EXPECT_EQ(result, 0u);
      // The live line takes both new points (with their fourth words), its flags go to 0, and
      // its spawn time stays.
      EXPECT_EQ(ReadU32(Instance(0)), 0u);
      EXPECT_EQ(Vec(Instance(0) + 0x38), (KindV3{5, 6, 7}));
      EXPECT_EQ(Vec(Instance(0) + 0x48), (KindV3{8, 9, 10}));
      EXPECT_EQ(ReadFloat(Instance(0) + 0x44), 17.0f);
      EXPECT_EQ(ReadFloat(Instance(0) + 0x54), 18.0f);
      EXPECT_EQ(ReadU32(Instance(0) + 0x28), 4u);
      // The key is compared by its bits because a NaN key would fail any float comparison, even
      // with itself.
      EXPECT_EQ(ReadU32(Instance(0) + 0xC0), std::bit_cast<uint32_t>(c.new_key));
      EXPECT_EQ(ReadFloat(Instance(0) + 0x58), 255.0f);
      EXPECT_EQ(ReadFloat(Instance(1) + 0xC0), 0.0f);  // the new record is left as it was
    } else {
      EXPECT_EQ(result, 1u);
      EXPECT_EQ(ReadU32(Instance(0)), 0x11u);
      EXPECT_EQ(Vec(Instance(0) + 0x38), (KindV3{1, 1, 1}));
      EXPECT_EQ(ReadU32(Instance(1) + 0xC0), std::bit_cast<uint32_t>(c.new_key));
    }
  }
}

TEST_F(EffectsClassesSpriteLineTest, OnlyTheFirstMatchingLineIsRefreshed) {
  PlantLine(0, 13, 2.0f, {0, 0, 0}, {0, 0, 0});
  PlantLine(1, 10, 2.0f, {1, 1, 1}, {1, 1, 1}, 10, 1);
  PlantLine(2, 10, 2.5f, {2, 2, 2}, {2, 2, 2}, 10, 1);
  PlantU32(kInstanceCount, 3);
  PlantLine(3, 10, 0.0f, {9, 9, 9}, {9, 9, 9});
  EXPECT_EQ(Create(3, 10, 2.25f), 0u);
  EXPECT_EQ(ReadU32(Instance(1)), 0u);
  EXPECT_EQ(Vec(Instance(1) + 0x38), (KindV3{9, 9, 9}));
  EXPECT_EQ(ReadU32(Instance(2)), 1u);
  EXPECT_EQ(Vec(Instance(2) + 0x38), (KindV3{2, 2, 2}));
  EXPECT_EQ(Vec(Instance(0) + 0x38), (KindV3{0, 0, 0}));
}

TEST_F(EffectsClassesSpriteLineTest, AForgedLiveCountWalksNoFurtherThanTheTable) {
  PlantU32(kInstanceCount, 0xFFFFFFFF);
  const uint32_t outside = 0x82600000;
  Commit(outside, 0x1000);
  PlantU32(outside + 4, 10);
  // The new record lies outside the table and no table entry is planted with its key, so the
  // search has to end without a match and keep the line, which shows in the result 1 and the
  // stored key.
  EXPECT_EQ(fx::kCreateSpriteLine(10, outside, 0, 0, 0, 0, 0, 0, kMaterial, 0, 123.0f, 0.0f, 0.0f,
                                  0.0f, 0, 0),
            1u);
  EXPECT_EQ(ReadFloat(outside + 0xC0), 123.0f);
}

TEST_F(EffectsClassesSpriteLineTest, TheFlickerLineDrawsTenBillboardsAlongAFixedRun) {
  // A = (1, 2, 3), B = (1, 2, 11): the run spans 2 x 4 along z whatever |B - A| is; the step is
  // 8 x 0.25 = 2, the start P- + 0 x step raised by 1: z = 0, 2, ... 18.
  PlantLine(0, 10, 0.0f, {1, 2, 3}, {1, 2, 11}, 10, 0x10);
  PlantFloat(kClock, 10.75f);  // elapsed 0.75: frame 12
  // The runtime generator and the model get the same seed, so the model's draws can be compared
  // one for one with those the function makes.
  vdk::crt::Srand(7);
  RandModel rand(7);
  fx::kDrawFlickerSpriteLine(Instance(0));

  const std::vector<KindCall> billboards = Calls('b');
  ASSERT_EQ(billboards.size(), 10u);
  EXPECT_EQ(Order(), "abababababababababab");
  // After the first, each frame is the previous one plus the billboard's index plus 10, wrapped to
  // 16: 12 + 0 + 10 = 22 gives 6, then 6 + 1 + 10 = 17 gives 1, then 1 + 2 + 10 = 13.
  const int frames[10] = {12, 6, 1, 13, 10, 8, 7, 7, 8, 10};
  const std::vector<float> alphas = Alphas();
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const KindCall& b = billboards[i];
    EXPECT_EQ(b.points[0], (KindV3{1, 2, 2.0f * i}));
    // The low two bits of the frame pick the column and the rest the row: frame 13 is column 1,
    // row 3, so its corner is (0.25, 0.75).
    const float tu0 = (frames[i] & 3) * 0.25f;
    const float tv0 = (frames[i] >> 2) * 0.25f;
    EXPECT_EQ(b.floats, (std::vector<float>{1.0f, 2.0f, tu0, tv0, tu0 + 0.25f, tv0 + 0.25f}));
    EXPECT_EQ(b.words, (std::vector<uint32_t>{kMaterial, kView, 10u}));
    EXPECT_EQ(alphas[i], vdk::ppc::Fmadd(rand.Next() * 2.0f, RandModel::kScale, 10.0f));
  }
  // Exactly ten draws.
  EXPECT_EQ(static_cast<uint32_t>(vdk::crt::Rand()), rand.NextInt());
  // Drawing sets bit 0 and leaves the other bits alone. A refresh writes the flags to 0, which
  // clears the bit again.
  EXPECT_EQ(ReadU32(Instance(0)), 0x11u);
}

TEST_F(EffectsClassesSpriteLineTest, TheFlickerAlphaIsOneFusedStep) {
  // (r x 3.1) x s + 1.1 with a scale that is not a power of two: the second step fused.
  const float scale = 1.0f / 32767.0f;
  PlantFloat(0x820093B4, 3.1f);
  PlantFloat(0x82009F18, scale);
  PlantFloat(0x8200DD54, 1.1f);
  vdk::crt::Srand(11);
  RandModel rand(11);
  int rounded_apart = 0;
  // The record is planted again each time because a drawing sets bit 0. The generator is not
  // reseeded, so the three drawings give 30 different places in one sequence.
  for (int drawing = 0; drawing < 3; ++drawing) {
    PlantLine(0, 10, 0.0f, {1, 2, 3}, {1, 2, 11});
    fx::kDrawFlickerSpriteLine(Instance(0));
  }
  const std::vector<float> alphas = Alphas();
  ASSERT_EQ(alphas.size(), 30u);
  for (float alpha : alphas) {
    const float product = static_cast<float>(rand.NextInt()) * 3.1f;
    EXPECT_EQ(alpha, vdk::ppc::Fmadd(product, scale, 1.1f));
    // The volatile float forces the product to be rounded before the addition, which gives the
    // two-rounding answer to count against.
    volatile float scaled = product * scale;
    if (alpha != scaled + 1.1f) ++rounded_apart;
  }
  EXPECT_GT(rounded_apart, 0);  // the case tells the fused step from two roundings
}

TEST_F(EffectsClassesSpriteLineTest, TheSteadyLineDrawsThirtyAtFullAlphaWithoutRand) {
  // Step 8 x 0.125 = 1 from z = -1 + 2 = 1; elapsed 0.75 x 0.5 = 0.375: frame 6, then 0, 11, 7.
  PlantLine(0, 13, 0.0f, {1, 2, 3}, {1, 2, 11}, 10);
  PlantFloat(kClock, 10.75f);
  vdk::crt::Srand(3);
  RandModel rand(3);
  fx::kDrawSteadySpriteLine(Instance(0));
  const std::vector<KindCall> billboards = Calls('b');
  ASSERT_EQ(billboards.size(), 30u);
  for (float a : Alphas())
    EXPECT_EQ(a, 255.0f);
  EXPECT_EQ(Alphas().size(), 30u);
  const int frames[4] = {6, 0, 11, 7};
  for (int i = 0; i < 4; ++i) {
    const float tu0 = (frames[i] & 3) * 0.25f;
    const float tv0 = (frames[i] >> 2) * 0.25f;
    EXPECT_EQ(billboards[i].floats,
              (std::vector<float>{3.0f, 3.0f, tu0, tv0, tu0 + 0.25f, tv0 + 0.25f}));
  }
  EXPECT_EQ(billboards[0].points[0], (KindV3{1, 2, 1}));
  // The count is fixed at 30 rather than derived from the run: the last billboard is at 1 + 29 x 1
  // = 30, well past the end of the 8 unit run.
  EXPECT_EQ(billboards[29].points[0], (KindV3{1, 2, 30}));
  // The generator's next value is the model's first, so the drawing consumed none.
  EXPECT_EQ(static_cast<uint32_t>(vdk::crt::Rand()), rand.NextInt());
  EXPECT_EQ(ReadU32(Instance(0)), 1u);
}

TEST_F(EffectsClassesSpriteLineTest, ALaterSpawnTimeGivesANegativeFrameAndRow) {
  // elapsed -0.25: frac -0.25, frame -4 (column 0, row -1), then -4 + 0 + 10 = 6.
  PlantLine(0, 10, 0.0f, {0, 0, 0}, {0, 0, 1}, 10);
  PlantFloat(kClock, 9.75f);
  fx::kDrawFlickerSpriteLine(Instance(0));
  const std::vector<KindCall> billboards = Calls('b');
  ASSERT_EQ(billboards.size(), 10u);
  // The first frame is used without wrapping, so row -1 gives a top of -0.25 and a bottom of 0.
  // The wrap comes with the next frame, where 6 is column 2, row 1.
  EXPECT_EQ(billboards[0].floats, (std::vector<float>{1.0f, 2.0f, 0.0f, -0.25f, 0.25f, 0.0f}));
  EXPECT_EQ(billboards[1].floats, (std::vector<float>{1.0f, 2.0f, 0.5f, 0.25f, 0.75f, 0.5f}));
}

TEST_F(EffectsClassesSpriteLineTest, LowerLineAndFinishLowersBothPointsAndSetsTheAlphaThrice) {
  PlantLine(0, 10, 0.0f, {1, 2, 3}, {4, 5, 6}, 10, 0x20);
  PlantFloat(Instance(0) + 0x58, 40.0f);
  fx::kLowerLineAndFinish(Instance(0));
  // Only z drops, by the planted 0.5; x and y stay, and the second point moves by the same amount.
  EXPECT_EQ(Vec(Instance(0) + 0x38), (KindV3{1, 2, 2.5f}));
  EXPECT_EQ(Vec(Instance(0) + 0x48), (KindV3{4, 5, 5.5f}));
  // All three calls pass the record's own alpha, which the finish does not change between them.
  EXPECT_EQ(Alphas(), (std::vector<float>{40.0f, 40.0f, 40.0f}));
  EXPECT_EQ(ReadU32(Instance(0)), 0x21u);
}

TEST_F(EffectsClassesSpriteLineTest, TheEmptyUpdatesChangeNothing) {
  PlantLine(0, 10, 1.0f, {1, 2, 3}, {4, 5, 6});
  // The whole record is compared as bytes, so a write to a field that no other test looks at would
  // also be caught.
  const std::vector<uint8_t> before = ReadBytes(Instance(0), kInstanceSize);
  fx::kEmptyEffectUpdate(Instance(0));
  fx::kEmptyEffectUpdateB(Instance(0));
  EXPECT_EQ(ReadBytes(Instance(0), kInstanceSize), before);
  EXPECT_TRUE(calls_.empty());
}

}  // namespace
}  // namespace tavo::test
