// The segment quad (id 20, the streak): its set-up, the link to the previous segment, the width
// override, its two bands drawn and its trigger; and the plumbing of all six sprite classes.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/entries/entries_api.h"
#include "effects/behaviours/sprites/sprites_api.h"
#include "effects_behaviours_sprites_fixture.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

class EffectsBehavioursSpritesSegmentTest : public EffectsBehavioursSpritesFixture {};

TEST_F(EffectsBehavioursSpritesSegmentTest, SegmentQuadSetsUpTwoBandsAndDrawsThem) {
  // Planted before the spawn, because set-up reads the previous start for the second band and then
  // overwrites it with the new P0.
  PlantVector(kPreviousStart, 1.0f, 1.0f, 0.0f);
  PlantVector(kPosition, 0.0f, 0.0f, 0.0f);  // P0
  PlantVector(kSecond, 3.0f, 4.0f, 0.0f);    // P1
  // The value 1.0 switches the second band on; the next test passes 0.0 and gets one band.
  const uint32_t h = Spawn(20, kPosition, kSecond, kMaterial, 1.0f);
  const uint32_t o = AddressOf(h);
  ASSERT_NE(o, 0u);
  EXPECT_EQ(ReadU32(o), kSegmentTable);
  // Midpoint, side axis (-d.y, d.x, 0), unit direction (0.6, 0.8, 0), half lengths 2.5.
  const std::vector<std::pair<uint32_t, float>> fields = {
      {32, 1.5f}, {36, 2.0f}, {40, 0.0f}, {44, -0.8f}, {48, 0.6f}, {52, 0.0f},
      {68, 0.6f}, {72, 0.8f}, {76, 0.0f}, {92, 2.5f},  {96, 2.5f}, {100, 1.0f},
      {104, 4.0f}};
  // P1 - P0 is (3, 4, 0) with length 5, which gives midpoint (1.5, 2, 0), direction (0.6, 0.8, 0)
  // and half length 2.5.
  for (const auto& [offset, value] : fields) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(ReadFloat(o + offset), value);
  }
  // The second band: from the previous start (1, 1, 0) to P1, (2, 3, 0) over its length.
  const float inverse = 1.0f / std::sqrt(13.0f);
  EXPECT_EQ(ReadFloat(o + 80), 2.0f * inverse);
  EXPECT_EQ(ReadFloat(o + 84), 3.0f * inverse);
  EXPECT_EQ(ReadFloat(o + 88), 0.0f);
  // Compared as a word, because a float comparison takes -0.0 and 0.0 as equal. The second band's
  // side axis is (-e.z, 0, e.x), whereas the first band's is (-d.y, d.x, 0).
  EXPECT_EQ(ReadU32(o + 56), 0x80000000u);  // -e.z, a negative zero
  EXPECT_EQ(ReadFloat(o + 60), 0.0f);
  EXPECT_EQ(ReadFloat(o + 64), 2.0f * inverse);
  // The previous start is now P0.
  EXPECT_EQ(ReadFloat(kPreviousStart), 0.0f);
  EXPECT_EQ(ReadFloat(kPreviousStart + 4), 0.0f);

  // Three frames with two quads each give the six draws below, the first band at the even indices.
  for (int i = 0; i < 3; ++i) RunFrame(kView);
  const std::vector<Drawn> draws = DrawnBy(kAxisQuad);
  ASSERT_EQ(draws.size(), 6u);
  for (size_t i = 0; i < draws.size(); ++i) {
    SCOPED_TRACE(i);
    const bool second = i % 2 == 1;
    EXPECT_EQ(draws[i].alpha, 255.0f);
    // The first band is centred on the midpoint at +32, the second on the vector at +8 in the base
    // record.
    EXPECT_EQ(draws[i].call.R(3), o + (second ? 8u : 32u));
    EXPECT_EQ(draws[i].call.R(4), kMaterial);
    EXPECT_EQ(draws[i].call.F(1), 4.0f);
    // Both bands pass 2.5, half the distance from P0 to P1.
    EXPECT_EQ(draws[i].call.F(2), 2.5f);
    EXPECT_EQ(draws[i].call.R(7), kView);
    EXPECT_EQ(draws[i].call.R(8), 0u);
    // The side axis goes in r9 and the direction in r10, both as addresses inside the object, so
    // these offsets must match the layout checked above.
    EXPECT_EQ(draws[i].call.R(9), o + (second ? 56u : 44u));
    EXPECT_EQ(draws[i].call.R(10), o + (second ? 80u : 68u));
  }
  // Triggered through its table: ends at once.
  EXPECT_EQ(bh::kTriggerEffectBehaviourById(h), o);
  EXPECT_EQ(ReadU8(o + 28), 1u);
  RunFrame(kView);
  EXPECT_EQ(AddressOf(h), 0u);
  // The stop routine also works on an object that the registry does not know, and returns its
  // argument.
  EXPECT_EQ(bh::kStopSegmentQuad(kScratch), kScratch);
  EXPECT_EQ(ReadU8(kScratch + 28), 1u);
}

TEST_F(EffectsBehavioursSpritesSegmentTest, SegmentQuadWithoutSwitchDrawsOneBandAndStillLinks) {
  // This start lies 7 away from P1 on each axis, so a second band worked out in spite of the
  // switch would leave non-zero words at 56 to 64 and 80 to 88.
  PlantVector(kPreviousStart, 9.0f, 9.0f, 9.0f);
  PlantVector(kPosition, 2.0f, 2.0f, 2.0f);
  PlantVector(kSecond, 2.0f, 2.0f, 2.0f);  // P1 = P0: length 0
  const uint32_t o = AddressOf(Spawn(20, kPosition, kSecond, kMaterial, 0.0f));
  // A segment of length 0 has no direction; the words must come out as zeros, not as the NaN of 0
  // / 0.
  for (const uint32_t offset : {56u, 60u, 64u, 68u, 72u, 76u, 80u, 84u, 88u, 92u, 96u}) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(ReadFloat(o + offset), 0.0f);
  }
  // The link moves to P0 even when the second band is off, so a later segment can still join on.
  EXPECT_EQ(ReadFloat(kPreviousStart), 2.0f);
  EXPECT_EQ(ReadFloat(kPreviousStart + 8), 2.0f);
  RunFrame(kView);
  EXPECT_EQ(DrawnBy(kAxisQuad).size(), 1u);
}

TEST_F(EffectsBehavioursSpritesSegmentTest, SegmentQuadWidthUnderTheSpawnOverride) {
  // The scale counts only when the flag is set and the scale is not zero: 4 x 2.5 = 10, while flag
  // 0 with scale 3 and flag 1 with scale 0 both keep the planted width of 4.
  struct Case {
    uint8_t flag;
    float scale;
    float width;
  };
  PlantVector(kSecond, 1.0f, 0.0f, 0.0f);
  for (const Case c : {Case{0, 3.0f, 4.0f}, Case{1, 0.0f, 4.0f}, Case{1, 2.5f, 10.0f}}) {
    SCOPED_TRACE(c.scale);
    PlantU8(kOverrideFlag, c.flag);
    PlantFloat(kOverrideScale, c.scale);
    const uint32_t o = AddressOf(Spawn(20, kPosition, kSecond, kMaterial, 0.0f));
    EXPECT_EQ(ReadFloat(o + 104), c.width);
  }
}

struct Plumbing {
  uint32_t address;
  uint32_t table;  // what it stores at +0
};

// Each routine is called by its guest address on a scratch object. A constructor stores its own
// class's table and a destructor stores the base table.
TEST_F(EffectsBehavioursSpritesSegmentTest, ConstructorsAndDestructorsStoreTheirTables) {
  const std::vector<Plumbing> cases = {
      {0x8219AFC0, kFadeInOutTable}, {0x8219AFD0, kBaseTable},   {0x8219B190, kScalingTable},
      {0x8219B1A0, kBaseTable},      {0x8219B308, kScrollTable}, {0x8219B320, kBaseTable},
      {0x8219B648, kSegmentTable},   {0x8219B668, kBaseTable},   {0x8219E1A0, kDelayedFadeTable},
      {0x821A10A0, kFadingTable},    {0x821A10B0, kBaseTable},
  };
  for (const Plumbing& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address);
    PlantU32(kScratch, 0x12345678);
    // A marker behind the table word: it must survive, which shows that the routine does not touch
    // the word at +4.
    PlantU32(kScratch + 4, 0x9ABCDEF0);
    EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t)>(c.address, kScratch)), kScratch);
    EXPECT_EQ(ReadU32(kScratch), c.table);
    EXPECT_EQ(ReadU32(kScratch + 4), 0x9ABCDEF0u);
  }
  bh::kDrawMaterialScroll(kScratch, kView);  // draws nothing
  EXPECT_TRUE(drawn_.empty());
}

// Spawns 6 x 3 x 6 = 108 behaviours and checks none of them singly; the test passes if spawning,
// four frames and the final clearing return and the registry's count is back at 0.
TEST_F(EffectsBehavioursSpritesSegmentTest, HostileSpawnsOfEveryClassEndOrLiveSafely) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  PlantVector(kSecond, nan, -inf, 1e30f);
  for (const uint32_t id : {17u, 18u, 19u, 20u, 27u, 31u}) {
    // The same address serves as position and second vector. Address 0xFFFFFFF8 leaves room for
    // two words before the 32-bit address space ends, so the third component would wrap round.
    for (const uint32_t second : {0u, kSecond, 0xFFFFFFF8u}) {
      for (const float value : {nan, inf, -inf, 1e30f, -1.0f, 0.0f}) {
        Spawn(id, second, second, kMaterial, value);
      }
    }
  }
  for (int i = 0; i < 4; ++i) RunFrame(kView);
  bh::kDestroyAllEffectBehaviours();
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
}

}  // namespace
}  // namespace tavo::test
