// The screen sprites, gauges and surfaces: their setters, resets and per-view passes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/particles/particles_tuning.h"
#include "effects/particles/screen/screen_api.h"
#include "engine/game/game_api.h"
#include "motion/animation/small_routines/small_routines_api.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "resource/image/image_api.h"
#include "support/guest_test.h"

namespace {

namespace particles = tavo::effects::particles;
namespace passes = tavo::render::passes;

// The table holds 200 entries, so it ends at 0x82C1AD40 + 200 x 48 = 0x82C1D2C0, the address of
// the first surface. A write to sprite 200 would therefore land in surface 0. In an entry, +0 to
// +12 hold the rectangle, +20 the material, +24 a signed alpha, +28 the view byte and +32 to +44
// the texture rectangle.
constexpr uint32_t kSprites = 0x82C1AD40;   // 48-byte sprites
// The tests use slots 0 to 39. The background material is at +16, the fill material at +20, the
// fill fraction at +24, a signed alpha at +28 and the view byte at +32.
constexpr uint32_t kGauges = 0x82C191C0;    // 36-byte gauges
// The tests use slots 0 to 19, 640 bytes in all. The handle at +24 doubles as the in-use mark,
// since an entry with handle 0 is neither released nor drawn.
constexpr uint32_t kSurfaces = 0x82C1D2C0;  // 32-byte surfaces
// Two vectors 16 bytes apart, whose x and y become the corners of a texture rectangle. Effect id
// 50 of the scene tests stashes its position and direction at these same addresses and sets the
// flag below.
constexpr uint32_t kParams = 0x82C1D550;
constexpr uint32_t kParamsSet = 0x8288B3E4;
// One byte, compared with the view byte of each entry. It is separate from the view record, whose
// address the passes take as their argument.
constexpr uint32_t kViewNumber = 0x82875A70;
// One factor with two uses: it scales the filled part of a gauge, and it scales surface
// coordinates before they are multiplied by the view's size.
constexpr uint32_t kScaleK = 0x820092EC;
constexpr uint32_t kKeepFlag = 0x82B89000;
// Index of the one sprite that is drawn between the calls that save and restore the view's words.
// An index of 200 or more matches no sprite.
constexpr uint32_t kInsertIndex = 0x82B89010;
constexpr uint32_t kSpriteTexture = 0x82B89020;
constexpr uint32_t kVectors = 0x82C50000;  // scratch vectors of the tests
constexpr uint32_t kView = 0x82C50100;

uint32_t Sprite(uint32_t i) { return kSprites + 48 * i; }
uint32_t Gauge(uint32_t i) { return kGauges + 36 * i; }
uint32_t Surface(uint32_t i) { return kSurfaces + 32 * i; }

class EffectsParticlesScreenTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Installs the real functions behind the registered names. A test that registers a double
    // afterwards replaces just that entry, and the rest of the path stays real.
    InstallRegisteredFunctions();
  }
  // Writes x, y and z to a 16-byte scratch slot and returns its guest address. Two vectors of one
  // call need different slots: C++ leaves the order of argument evaluation open, and a shared slot
  // would give both arguments the same contents. Later calls may reuse the slots.
  uint32_t Vec(uint32_t slot, float x, float y, float z) {
    const uint32_t a = kVectors + 16 * slot;
    PlantFloat(a, x);
    PlantFloat(a + 4, y);
    PlantFloat(a + 8, z);
    return a;
  }
  void ExpectRect(uint32_t a, float x0, float y0, float x1, float y1) {
    EXPECT_EQ(ReadFloat(a), x0);
    EXPECT_EQ(ReadFloat(a + 4), y0);
    EXPECT_EQ(ReadFloat(a + 8), x1);
    EXPECT_EQ(ReadFloat(a + 12), y1);
  }
  // The record keeps its corners as tu0, tv0, tu1, tv1. The draw call takes them in another order,
  // with both u values first.
  void ExpectTexture(uint32_t sprite, float tu0, float tv0, float tu1, float tv1) {
    EXPECT_EQ(ReadFloat(sprite + 32), tu0);
    EXPECT_EQ(ReadFloat(sprite + 36), tv0);
    EXPECT_EQ(ReadFloat(sprite + 40), tu1);
    EXPECT_EQ(ReadFloat(sprite + 44), tv1);
  }
};

// ---- The names of each entry

TEST_F(EffectsParticlesScreenTest, EachSecondNameReachesItsEntry) {
  // These checks run at compile time, so a name bound to a wrong address stops the build instead
  // of failing a test.
  static_assert(particles::kSetScreenGauge.kAddress == 0x8218A3F8);
  static_assert(particles::kSetScreenSprite.kAddress == 0x8218A520);
  static_assert(particles::kPlaceScreenGauge.kAddress == particles::kEmitEffect120.kAddress);
  static_assert(particles::kPlaceScreenSprite.kAddress == 0x8218A660);
  static_assert(particles::kPlaceScreenSpriteUV.kAddress == 0x8218A740);
  static_assert(particles::kSetScreenSurface.kAddress == 0x8218A838);
  static_assert(particles::kClearScreenSprites.kAddress == 0x8218A368);
  static_assert(particles::kDrawScreenSprites.kAddress == 0x8218A8F8);
  static_assert(particles::kDrawScreenSurfaces.kAddress == 0x8218AA20);
  static_assert(particles::kRunScreenEffectPassB.kAddress == 0x8218AA20);
  static_assert(particles::kRunScreenLayerPass.kAddress == 0x8218C0E0);
  // A call through the second name runs the one function.
  PlantU32(Sprite(9) + 24, 5);
  particles::kClearScreenSprites();
  EXPECT_EQ(ReadU32(Sprite(9) + 24), 0u);
  // The alpha comes from the z of the second vector, here 60, and the float 9.0 selects the slot.
  // Slot 9 was just cleared, so reading 60 back proves that the second name reached the placing
  // function.
  particles::kPlaceScreenSprite(Vec(0, 1, 2, 3), Vec(1, 4, 5, 60), 0, 0x77, 9.0f);
  EXPECT_EQ(ReadU32(Sprite(9) + 24), 60u);
}

// ---- Sprites

TEST_F(EffectsParticlesScreenTest, ScriptSpriteStoresItsFieldsWithTheFullTexture) {
  // The view argument counts from 1 and is stored less one. The alpha is an argument of its own
  // here, so the 99 in the second vector's z goes unused. 200.7 is cut to 200.
  particles::kSetEffectSlotB(1, 3, Vec(0, 10, 20, 0.0f), Vec(1, 30, 40, 99), 200.7f, 0x1234);
  const uint32_t s = Sprite(3);
  ExpectRect(s, 10, 20, 30, 40);
  EXPECT_EQ(ReadFloat(s + 16), 1.0f);  // a third value of 0.0 is stored as 1.0
  EXPECT_EQ(ReadU32(s + 20), 0x1234u);
  EXPECT_EQ(ReadU32(s + 24), 200u);
  EXPECT_EQ(ReadU8(s + 28), 0u);  // view 1 is byte 0
  ExpectTexture(s, 0, 0, 1, 1);

  // View 0 less one wraps to 0xFF in the byte. The alpha -3.5 is cut toward zero to -3, not
  // rounded down to -4, and it keeps its sign, which is why the word is read back as signed.
  particles::kSetEffectSlotB(0, 4, Vec(0, 1, 2, -0.0f), Vec(1, 3, 4, 0), -3.5f, 7);
  EXPECT_EQ(ReadU8(Sprite(4) + 28), 0xFFu);        // view 0
  EXPECT_EQ(ReadFloat(Sprite(4) + 16), 1.0f);      // -0.0 equals 0.0
  EXPECT_EQ(static_cast<int32_t>(ReadU32(Sprite(4) + 24)), -3);
  particles::kSetEffectSlotB(2, 5, Vec(0, 1, 2, 0.5f), Vec(1, 3, 4, 0), 1.0f, 7);
  EXPECT_EQ(ReadFloat(Sprite(5) + 16), 0.5f);
  EXPECT_EQ(ReadU8(Sprite(5) + 28), 1u);
}

TEST_F(EffectsParticlesScreenTest, ArmedParametersGiveOnlyTheNextSpriteItsTexture) {
  PlantFloat(kParams + 0, 0.25f);   // a.x
  PlantFloat(kParams + 4, 0.5f);    // a.y
  PlantFloat(kParams + 16, 0.75f);  // b.x
  PlantFloat(kParams + 20, 0.875f); // b.y
  // The flag works once. The first setter takes the planted rectangle and clears the flag, so the
  // second one falls back to the full texture 0, 0, 1, 1.
  PlantU8(kParamsSet, 1);
  particles::kSetEffectSlotB(1, 0, Vec(0, 1, 2, 3), Vec(1, 4, 5, 0), 9.0f, 1);
  particles::kSetEffectSlotB(1, 1, Vec(0, 1, 2, 3), Vec(1, 4, 5, 0), 9.0f, 1);
  ExpectTexture(Sprite(0), 0.25f, 0.5f, 0.75f, 0.875f);
  ExpectTexture(Sprite(1), 0, 0, 1, 1);
  EXPECT_EQ(ReadU8(kParamsSet), 0u);
}

TEST_F(EffectsParticlesScreenTest, SlotsOutsideTheTablesAreIgnored) {
  PlantU8(kParamsSet, 1);
  // The snapshot covers all 20 surfaces. An unchecked write to sprite 200 would fall on Surface(0)
  // and show up as a difference.
  const std::vector<uint8_t> before = ReadBytes(kSurfaces, 640);
  particles::kSetEffectSlotB(1, 200, Vec(0, 1, 2, 3), Vec(1, 4, 5, 0), 9.0f, 1);
  particles::kSetEffectSlotB(1, -1, Vec(0, 1, 2, 3), Vec(1, 4, 5, 0), 9.0f, 1);
  // The slot check has to come before the armed texture is used. Otherwise a rejected call would
  // use up the rectangle meant for the next real sprite.
  EXPECT_EQ(ReadU8(kParamsSet), 1u);  // the one-shot texture is kept for a real sprite
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // These setters take the slot as a float. Besides the first index past the end and a negative
  // one, the list holds values with no int32 equivalent: NaN and numbers far beyond the range.
  for (float slot : {200.0f, -1.0f, nan, 1e30f, -1e30f}) {
    particles::kEmitEffect125(Vec(0, 1, 2, 3), Vec(1, 4, 5, 6), 0, 1, slot);
    particles::kEmitEffect125Override(Vec(0, 1, 2, 3), Vec(1, 4, 5, 6), 0, 1, Vec(2, 0, 0, 0),
                                      Vec(3, 1, 1, 0), slot);
    // The gauge table is shorter, so its first index past the end is 40. Only the 200.0 entry is
    // swapped; NaN compares unequal to 200.0 and goes through as it is.
    particles::kEmitEffect120(Vec(0, 1, 2, 3), Vec(1, 4, 5, 6), 0, 1, 2, slot == 200.0f ? 40.0f : slot);
  }
  particles::kSetEffectSlotA(1, 40, Vec(0, 1, 2, 3), Vec(1, 4, 5, 0), 0.5f, 9.0f, 1, 2);
  particles::kSetEffectImage(1, 20, Vec(0, 1, 2, 3), Vec(1, 4, 5, 0), 9, 1, 2);
  EXPECT_EQ(ReadBytes(kSurfaces, 640), before);  // past the sprites lie the surfaces
  // Slot 0 is checked because a NaN converted to 0 without a range check would write there.
  EXPECT_EQ(ReadU32(Sprite(0) + 24), 0u);
  EXPECT_EQ(ReadU32(Gauge(0) + 28), 0u);
}

TEST_F(EffectsParticlesScreenTest, PlacedSpriteTruncatesItsSlotAndHidesAboveTheScreen) {
  // Slot 7.9 is cut to 7 and alpha 128.9 to 128. This form has no view argument and stores 0xFF,
  // the same byte that view 0 gives in the other setter. The third argument, 0xDEAD, reaches none
  // of the checked fields.
  particles::kEmitEffect125(Vec(0, 10, 20, 5), Vec(1, 30, 40, 128.9f), 0xDEAD, 0x55, 7.9f);
  const uint32_t s = Sprite(7);
  ExpectRect(s, 10, 20, 30, 40);
  EXPECT_EQ(ReadFloat(s + 16), 5.0f);
  EXPECT_EQ(ReadU32(s + 20), 0x55u);
  EXPECT_EQ(ReadU32(s + 24), 128u);
  EXPECT_EQ(ReadU8(s + 28), 0xFFu);
  ExpectTexture(s, 0, 0, 1, 1);

  // A bottom edge below 0 stores alpha 0 in place of the requested 100. This also leaves slot 8 at
  // 0, so the 100 read after the NaN case must come from the new call.
  particles::kEmitEffect125(Vec(0, 10, 20, 5), Vec(1, 30, -0.5f, 100), 0, 0x55, 8.0f);
  EXPECT_EQ(ReadU32(Sprite(8) + 24), 0u);
  particles::kEmitEffect125(Vec(0, 10, 20, 5), Vec(1, 30, std::nanf(""), 100), 0, 0x55, 8.0f);
  EXPECT_EQ(ReadU32(Sprite(8) + 24), 100u);  // a NaN y1 keeps the alpha
  particles::kEmitEffect125(Vec(0, 10, 20, 5), Vec(1, 30, 0.0f, 90), 0, 0x55, 8.0f);
  EXPECT_EQ(ReadU32(Sprite(8) + 24), 90u);  // a y1 of 0 is not below 0
  // Negative zero is not less than zero, so the sprite keeps its alpha of 80.
  particles::kEmitEffect125(Vec(0, 10, 20, 5), Vec(1, 30, -0.0f, 80), 0, 0x55, 8.0f);
  EXPECT_EQ(ReadU32(Sprite(8) + 24), 80u);

  // This form takes the texture corners from two more vectors. The bottom edge of -2 hides the
  // sprite, yet the material and texture are still stored. Slot 199 is the last valid one.
  particles::kEmitEffect125Override(Vec(0, 1, 2, 3), Vec(1, 4, -2, 50), 0, 0x66, Vec(2, 0.1f, 0.2f, 0),
                                    Vec(3, 0.3f, 0.4f, 0), 199.0f);
  ExpectTexture(Sprite(199), 0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_EQ(ReadU32(Sprite(199) + 24), 0u);
  EXPECT_EQ(ReadU32(Sprite(199) + 20), 0x66u);
}

TEST_F(EffectsParticlesScreenTest, ClearingHidesEverySpriteAndKeepsTheRest) {
  for (uint32_t i = 0; i < 200; ++i) {
    // Each alpha starts nonzero, from 1 to 200, so a slot that the clear skipped would be noticed.
    // The materials differ by slot to show that the other fields stay untouched.
    PlantU32(Sprite(i) + 24, i + 1);
    PlantU32(Sprite(i) + 20, 0x100 + i);
  }
  particles::kClearEffectSlotRecords();
  for (uint32_t i = 0; i < 200; ++i) {
    EXPECT_EQ(ReadU32(Sprite(i) + 24), 0u);
    EXPECT_EQ(ReadU32(Sprite(i) + 20), 0x100 + i);
  }
}

// ---- Gauges and surfaces

TEST_F(EffectsParticlesScreenTest, GaugeSettersStoreTheirFields) {
  particles::kSetEffectSlotA(2, 5, Vec(0, 1, 2, 0), Vec(1, 3, 4, 0), 0.5f, 77.9f, 0xB, 0xF);
  const uint32_t g = Gauge(5);
  ExpectRect(g, 1, 2, 3, 4);
  EXPECT_EQ(ReadU32(g + 16), 0xBu);
  EXPECT_EQ(ReadU32(g + 20), 0xFu);
  EXPECT_EQ(ReadFloat(g + 24), 0.5f);
  EXPECT_EQ(ReadU32(g + 28), 77u);
  EXPECT_EQ(ReadU8(g + 32), 1u);

  // Here the vectors carry the extra values: the z of the first is the fill, 0.25, and the z of
  // the second is the alpha, 99.5, cut to 99. The view byte becomes 0xFF, and 39 is the last valid
  // slot.
  particles::kEmitEffect120(Vec(0, 5, 6, 0.25f), Vec(1, 7, 8, 99.5f), 0, 0xB0, 0xF0, 39.0f);
  const uint32_t h = Gauge(39);
  ExpectRect(h, 5, 6, 7, 8);
  EXPECT_EQ(ReadFloat(h + 24), 0.25f);
  EXPECT_EQ(ReadU32(h + 28), 99u);
  EXPECT_EQ(ReadU8(h + 32), 0xFFu);
  EXPECT_EQ(ReadU32(h + 16), 0xB0u);
  EXPECT_EQ(ReadU32(h + 20), 0xF0u);

  // The reset zeroes the alpha and the fill but leaves the materials in place, so a reset gauge is
  // hidden without being wiped.
  particles::ResetScreenGauges();
  EXPECT_EQ(ReadU32(g + 28), 0u);
  EXPECT_EQ(ReadFloat(h + 24), 0.0f);
  EXPECT_EQ(ReadU32(h + 16), 0xB0u);
}

TEST_F(EffectsParticlesScreenTest, SurfaceSetterReleasesTheOldHandleFirst) {
  std::vector<uint32_t> released;
  RegisterDouble<void(vdk::GuestPtr<vdk::be_u32>)>(
      tavo::resource::image::kClearSurfaceHandle.kAddress,
      [&](vdk::GuestPtr<vdk::be_u32> cell) { released.push_back(cell.address()); });
  // The slot still holds handle 0, so there is nothing to release on this first call.
  particles::kSetEffectImage(1, 4, Vec(0, 1, 2, 0), Vec(1, 3, 4, 0), 0x99, 0x11, 0x22);
  EXPECT_TRUE(released.empty());
  const uint32_t s = Surface(4);
  ExpectRect(s, 1, 2, 3, 4);
  EXPECT_EQ(ReadU32(s + 16), 0x11u);
  EXPECT_EQ(ReadU32(s + 20), 0x22u);
  EXPECT_EQ(ReadU32(s + 24), 0x99u);
  EXPECT_EQ(ReadU8(s + 28), 0u);
  particles::kSetEffectImage(3, 4, Vec(0, 1, 2, 0), Vec(1, 3, 4, 0), 0x99, 0x11, 0x22);
  EXPECT_EQ(released, std::vector<uint32_t>{s + 24});  // also for the same handle
  EXPECT_EQ(ReadU8(s + 28), 2u);
}

TEST_F(EffectsParticlesScreenTest, ReleasingSurfacesHonoursTheKeepFlag) {
  std::vector<uint32_t> released;
  RegisterDouble<void(vdk::GuestPtr<vdk::be_u32>)>(
      tavo::resource::image::kClearSurfaceHandle.kAddress,
      [&](vdk::GuestPtr<vdk::be_u32> cell) { released.push_back(cell.address()); });
  // The first and last slots are filled and the ones between stay 0. The expected list thus proves
  // both ends of the loop and that empty slots cause no release call.
  PlantU32(Surface(0) + 24, 5);
  PlantU32(Surface(19) + 24, 6);
  particles::ReleaseScreenSurfaces();
  EXPECT_EQ(released, (std::vector<uint32_t>{Surface(0) + 24, Surface(19) + 24}));
  EXPECT_EQ(ReadU32(Surface(0) + 24), 0u);
  EXPECT_EQ(ReadU32(Surface(19) + 24), 0u);

  released.clear();
  PlantU32(Surface(2) + 24, 7);
  PlantU8(kKeepFlag, 1);
  // With the keep flag set, the handles are dropped to 0 without a release call. The flag is
  // cleared as well, so it covers one pass and the next would release again.
  particles::ReleaseScreenSurfaces();
  EXPECT_TRUE(released.empty());
  EXPECT_EQ(ReadU32(Surface(2) + 24), 0u);
  EXPECT_EQ(ReadU8(kKeepFlag), 0u);
}

// ---- The passes

struct SpriteDraw {
  uint32_t view;
  float rect[4];
  // Kept in the order of the draw call: u0, u1, v0, v1.
  float tex[4];
  uint32_t material;
  // The texture word as it stood at the moment of the draw, which shows that it was set before the
  // call and not after.
  uint32_t texture_word;
  float alpha;
};

TEST_F(EffectsParticlesScreenTest, SpriteListDrawsTheViewsSpritesFromLastToFirst) {
  PlantU8(kViewNumber, 2);
  PlantU32(kInsertIndex, 500);  // never a sprite: the insert calls never run
  // The x0 of each sprite is its index, so the left edge of a recorded draw tells which sprite
  // made it.
  auto plant = [&](uint32_t i, int32_t alpha, uint8_t view, uint32_t material) {
    const uint32_t s = Sprite(i);
    PlantFloat(s, 1.0f * i);
    PlantFloat(s + 4, 2.0f);
    PlantFloat(s + 8, 3.0f);
    PlantFloat(s + 12, 4.0f);
    PlantU32(s + 20, material);
    PlantU32(s + 24, static_cast<uint32_t>(alpha));
    PlantU8(s + 28, view);
    PlantFloat(s + 32, 0.1f);  // tu0
    PlantFloat(s + 36, 0.2f);  // tv0
    PlantFloat(s + 40, 0.3f);  // tu1
    PlantFloat(s + 44, 0.4f);  // tv1
  };
  plant(0, 10, 2, 0xA0);
  plant(3, 0, 2, 0xA3);   // hidden
  plant(4, -5, 2, 0xA4);  // hidden
  plant(5, 200, 2, 0xA5);
  plant(6, 50, 1, 0xA6);  // another view
  float alpha = -1;
  std::vector<SpriteDraw> draws;
  std::vector<std::string> calls;
  RegisterDouble(passes::kSetRenderAlpha, [&](double a) { alpha = static_cast<float>(a); });
  // The offset 0x1000 keeps the returned texture apart from the material, so a pass that stored
  // the material itself would fail.
  RegisterDouble(tavo::render::geometry::kUpdateMaterialAndGetTexture,
                 [&](uint32_t m) -> uint32_t { return m + 0x1000; });
  RegisterDouble(passes::kDrawScreenSprite,
                 [&](uint32_t view, float l, float t, float r, float b, float u0, float u1,
                     float v0, float v1, uint32_t m) {
                   draws.push_back({view, {l, t, r, b}, {u0, u1, v0, v1}, m,
                                    ReadU32(kSpriteTexture), alpha});
                   calls.push_back("sprite");
                 });
  RegisterDouble(passes::kDrawScreenGaugeA, [&] { calls.push_back("gaugeA"); });
  RegisterDouble(passes::kDrawScreenGaugeB, [&] { calls.push_back("gaugeB"); });
  RegisterDouble(tavo::effects::behaviours::kDrawComboOverlay, [&](uint32_t target) {
    calls.push_back("combo " + std::to_string(target == kView));
  });
  // Of the five sprites only 5 and 0 pass both tests, a positive alpha and view 2. They are drawn
  // from the high index down, then both gauges and the combo overlay follow once each.
  particles::kDrawScreenSpriteList(kView);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].material, 0xA5u);
  EXPECT_EQ(draws[0].rect[0], 5.0f);
  EXPECT_EQ(draws[0].texture_word, 0xA5u + 0x1000);
  EXPECT_EQ(draws[0].alpha, 200.0f);
  EXPECT_EQ(draws[1].material, 0xA0u);
  EXPECT_EQ(draws[1].alpha, 10.0f);
  EXPECT_EQ(draws[1].view, kView);
  // The texture rectangle goes as tu0, tu1, tv0, tv1.
  EXPECT_EQ(draws[1].tex[0], 0.1f);
  EXPECT_EQ(draws[1].tex[1], 0.3f);
  EXPECT_EQ(draws[1].tex[2], 0.2f);
  EXPECT_EQ(draws[1].tex[3], 0.4f);
  EXPECT_EQ(calls, (std::vector<std::string>{"sprite", "sprite", "gaugeA", "gaugeB", "combo 1"}));
  // The pass leaves the texture word at 0 after the last sprite.
  EXPECT_EQ(ReadU32(kSpriteTexture), 0u);
}

TEST_F(EffectsParticlesScreenTest, SpriteListBracketsTheInsertSpriteWithTheViewportWords) {
  PlantU8(kViewNumber, 1);
  PlantU32(kInsertIndex, 4);
  // One sprite on each side of index 4 shows that the save and restore calls enclose only that
  // sprite. With the downward walk, 5 comes before the save and 3 after the restore.
  for (uint32_t i : {3u, 4u, 5u}) {
    PlantU32(Sprite(i) + 20, 0xB0 + i);
    PlantU32(Sprite(i) + 24, 9);
    PlantU8(Sprite(i) + 28, 1);
  }
  std::vector<std::string> calls;
  RegisterDouble(passes::kSetRenderAlpha, [](double) {});
  RegisterDouble(tavo::render::geometry::kUpdateMaterialAndGetTexture,
                 [](uint32_t m) -> uint32_t { return m; });
  RegisterDouble(passes::kDrawScreenSprite,
                 [&](uint32_t, float, float, float, float, float, float, float, float, uint32_t m) {
                   calls.push_back("sprite " + std::to_string(m - 0xB0));
                 });
  RegisterDouble(passes::kDrawScreenGaugeA, [] {});
  RegisterDouble(passes::kDrawScreenGaugeB, [] {});
  RegisterDouble(tavo::effects::behaviours::kDrawComboOverlay, [](uint32_t) {});
  RegisterDouble(tavo::motion::animation::kSaveAndOverrideRecordWords, [&](uint32_t view) {
    calls.push_back(view == kView ? "save" : "save ?");
  });
  RegisterDouble(tavo::motion::animation::kRestoreRecordWords, [&](uint32_t view) {
    calls.push_back(view == kView ? "restore" : "restore ?");
  });
  particles::kDrawScreenSpriteList(kView);
  EXPECT_EQ(calls, (std::vector<std::string>{"sprite 5", "save", "sprite 4", "restore",
                                             "sprite 3"}));
}

struct RectDraw {
  float l, t, r, b;
  uint32_t material;
  float alpha;
  // Floats are compared exactly, so an expected value must be computed with the same rounding
  // steps as the code under test.
  bool operator==(const RectDraw&) const = default;
};

TEST_F(EffectsParticlesScreenTest, GaugesFillAcrossWhenWideAndUpwardsOtherwise) {
  PlantFloat(kScaleK, 1.0f);
  PlantU8(kViewNumber, 0);
  // A fill of E12 counts as full, and then no background is drawn. Half of it is certain to lie
  // below that level for any positive E12.
  const float low = particles::tuning::kE12 * 0.5f;  // below the full level
  auto plant = [&](uint32_t i, float x0, float y0, float x1, float y1, float f, int32_t alpha,
                   uint8_t view) {
    const uint32_t g = Gauge(i);
    PlantFloat(g, x0);
    PlantFloat(g + 4, y0);
    PlantFloat(g + 8, x1);
    PlantFloat(g + 12, y1);
    PlantU32(g + 16, 0xB0 + i);
    PlantU32(g + 20, 0xF0 + i);
    PlantFloat(g + 24, f);
    PlantU32(g + 28, static_cast<uint32_t>(alpha));
    PlantU8(g + 32, view);
  };
  plant(0, 0, 0, 100, 10, low, 30, 0);                         // wide
  plant(1, 0, 0, 10, 10, low, 40, 0);                          // square: upwards
  plant(2, 0, 0, 100, 10, particles::tuning::kE12, 50, 0);     // full: no background
  plant(3, 0, 0, 100, 10, low, 0, 0);                          // hidden
  plant(4, 0, 0, 100, 10, low, 60, 1);                         // another view
  float alpha = -1;
  std::vector<RectDraw> draws;
  RegisterDouble(passes::kSetRenderAlpha, [&](double a) { alpha = static_cast<float>(a); });
  RegisterDouble(passes::kDrawScreenRect,
                 [&](uint32_t view, float l, float t, float r, float b, uint32_t m) {
                   EXPECT_EQ(view, kView);
                   draws.push_back({l, t, r, b, m, alpha});
                 });
  particles::DrawScreenGauges(kView);
  // With the factor at 1 and the near edge at 0, the split is simply width times fill. Upward
  // gauges measure from the bottom edge instead, so their split is 10 - 10 x low.
  const float split0 = 100.0f * low;
  const float split1 = 10.0f - 10.0f * low;
  const float split2 = 100.0f * particles::tuning::kE12;
  // Each gauge draws its fill first and then the background over the remainder, in rising slot
  // order. Gauge 2 is at the full level and has no background, though its fill still ends at 100 x
  // E12 rather than at the right edge.
  EXPECT_EQ(draws, (std::vector<RectDraw>{{0, 0, split0, 10, 0xF0, 30},
                                          {split0, 0, 100, 10, 0xB0, 30},
                                          {0, split1, 10, 10, 0xF1, 40},
                                          {0, 0, 10, split1, 0xB1, 40},
                                          {0, 0, split2, 10, 0xF2, 50}}));
}

// The split is the near edge plus the scaled fill: x0 + (W x f) x E21 across, y1 - (H x f) x E21
// upwards, the product W x f (H x f) rounded first and the rest one fused multiply-add.
TEST_F(EffectsParticlesScreenTest, GaugeSplitStartsAtTheNearEdgeAndScalesTheFill) {
  const float scale = 0.7f;
  PlantFloat(kScaleK, scale);
  PlantU8(kViewNumber, 3);
  const float f = 0.1f;  // below the full level
  auto plant = [&](uint32_t i, float x0, float y0, float x1, float y1) {
    const uint32_t g = Gauge(i);
    PlantFloat(g, x0);
    PlantFloat(g + 4, y0);
    PlantFloat(g + 8, x1);
    PlantFloat(g + 12, y1);
    PlantU32(g + 16, 0xB0 + i);
    PlantU32(g + 20, 0xF0 + i);
    PlantFloat(g + 24, f);
    PlantU32(g + 28, 9);
    PlantU8(g + 32, 3);
  };
  plant(0, 20.3f, 5.0f, 133.7f, 15.0f);  // wide
  plant(1, 2.0f, 7.1f, 12.0f, 91.3f);    // tall
  std::vector<RectDraw> draws;
  RegisterDouble(passes::kSetRenderAlpha, [](double) {});
  RegisterDouble(passes::kDrawScreenRect,
                 [&](uint32_t, float l, float t, float r, float b, uint32_t m) {
                   draws.push_back({l, t, r, b, m, 9.0f});
                 });
  particles::DrawScreenGauges(kView);
  // Storing the size in a float rounds the subtraction first, as the later steps expect. Here w is
  // about 113.4, w x f about 11.34, and the split about 20.3 + 11.34 x 0.7 = 28.24.
  const float w = 133.7f - 20.3f;
  const float h = 91.3f - 7.1f;
  const float across = std::fmaf(w * f, scale, 20.3f);
  // The product is negated because the fill rises from the bottom edge: 91.3 - 8.42 x 0.7 is about
  // 85.41.
  const float up = std::fmaf(-(h * f), scale, 91.3f);
  EXPECT_EQ(draws, (std::vector<RectDraw>{{20.3f, 5.0f, across, 15.0f, 0xF0, 9.0f},
                                          {across, 5.0f, 133.7f, 15.0f, 0xB0, 9.0f},
                                          {2.0f, up, 12.0f, 91.3f, 0xF1, 9.0f},
                                          {2.0f, 7.1f, 12.0f, up, 0xB1, 9.0f}}));
}

TEST_F(EffectsParticlesScreenTest, SurfaceListMapsTheViewsEntriesOntoTheViewRecord) {
  PlantFloat(kScaleK, 0.5f);
  PlantU8(kViewNumber, 1);
  PlantU32(kView + 8, 480);   // height
  PlantU32(kView + 12, 640);  // width
  // The words at +88 and +92 are signed offsets, added to x and y after scaling.
  PlantU32(kView + 88, static_cast<uint32_t>(-5));
  PlantU32(kView + 92, 7);
  auto plant = [&](uint32_t i, uint32_t handle, uint8_t view) {
    const uint32_t s = Surface(i);
    PlantFloat(s, 10);
    PlantFloat(s + 4, 20);
    PlantFloat(s + 8, 30);
    PlantFloat(s + 12, 40);
    PlantU32(s + 16, 0x16);
    // The second material carries the index, so 0x27 and 0x22 in the expected calls identify
    // surfaces 7 and 2, and with them the order from last to first.
    PlantU32(s + 20, 0x20 + i);
    PlantU32(s + 24, handle);
    PlantU8(s + 28, view);
  };
  plant(2, 0x55, 1);
  plant(7, 0x66, 1);
  plant(8, 0, 1);     // not in use
  plant(9, 0x77, 0);  // another view
  std::vector<std::vector<uint32_t>> calls;
  RegisterDouble(tavo::render::geometry::kEmptyImageHook,
                 [&](uint32_t h, uint32_t w1, uint32_t w2, uint32_t a, uint32_t b, uint32_t c,
                     uint32_t d, uint32_t z) { calls.push_back({h, w1, w2, a, b, c, d, z}); });
  particles::kDrawScreenRectList(kView);
  // 10 x 0.5 x 640 - 5, 20 x 0.5 x 480 + 7, 30 x 0.5 x 640 - 5, 40 x 0.5 x 480 + 7.
  EXPECT_EQ(calls, (std::vector<std::vector<uint32_t>>{
                       {0x66, 0x16, 0x27, 3195, 4807, 9595, 9607, 0},
                       {0x55, 0x16, 0x22, 3195, 4807, 9595, 9607, 0}}));
  // The size words are signed: a height of -480 maps y below the origin.
  calls.clear();
  // With a height of -480 the top becomes 20 x 0.5 x -480 + 7 = -4793 and the bottom -9593. Read
  // as unsigned, the height would be a huge positive number. Surface 2 is emptied so that one call
  // remains.
  PlantU32(kView + 8, static_cast<uint32_t>(-480));
  PlantU32(Surface(2) + 24, 0);
  particles::kDrawScreenRectList(kView);
  EXPECT_EQ(calls, (std::vector<std::vector<uint32_t>>{
                       {0x66, 0x16, 0x27, 3195, static_cast<uint32_t>(-4793), 9595,
                        static_cast<uint32_t>(-9593), 0}}));
  calls.clear();
  PlantU32(Surface(7) + 24, 0);
  particles::kDrawScreenRectList(kView);
  EXPECT_TRUE(calls.empty());
}

// Each case runs in a death test (the doubles report on stderr) that ends after the layer pass,
// whose last step is the overlay slots' pass.
constexpr char kOverlayPassStops[] = "pass ended;";

// EXPECT_DEATH needs the child process to die, and the layer pass returns normally, so the abort
// supplies the death. The marker printed before it proves that the pass ran to its end.
void RunLayerPassAndStop(uint32_t view) {
  particles::kRunScreenEffectPassA(view);
  std::fprintf(stderr, "%s", kOverlayPassStops);
  std::abort();
}

class EffectsParticlesScreenPassDeathTest : public EffectsParticlesScreenTest {
 protected:
  // Called inside the death statement, so the doubles and planted words exist only in the child
  // process and do not carry over to the next case.
  void Arm(bool paused, bool held) {
    RegisterDouble(tavo::engine::game::kIsGamePaused,
                   [paused]() -> uint8_t { return paused ? 1 : 0; });
    PlantU8(0x82C07D5A, held ? 1 : 0);  // the engine's hold byte
    RegisterDouble(passes::kSetEffectViewInverse,
                   [](uint32_t v) { std::fprintf(stderr, "inverse %d;", v == kView); });
    // Prints the word at 0x8288B3F8 at the time of the call, so "sprites 1" also requires that
    // word to be 1 while the list runs.
    RegisterDouble(particles::kDrawScreenSpriteList, [this](uint32_t) {
      std::fprintf(stderr, "sprites %u;", ReadU32(0x8288B3F8));
    });
    RegisterDouble(passes::kSetRenderAlpha, [](double) {});
    // Prints once per rectangle. The planted gauge has a fill of 0, which is below the full level,
    // so it gives both a fill and a background: two "gauge;" in the expected text.
    RegisterDouble(passes::kDrawScreenRect, [](uint32_t, float, float, float, float, uint32_t) {
      std::fprintf(stderr, "gauge;");
    });
    RegisterDouble(passes::kDrawScreenSprite,
                   [](uint32_t, float, float, float, float, float, float, float, float,
                      uint32_t m) { std::fprintf(stderr, "overlay %x;", m); });
    PlantU32(Gauge(0) + 28, 10);  // one gauge of view 0
  }
};

TEST_F(EffectsParticlesScreenPassDeathTest, SpritesAndGaugesWaitWhilePausedAndHeld) {
  // In this style the child starts the test program anew and runs the test up to its own death
  // statement, instead of continuing from a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern may match anywhere in stderr, but its parts must be adjacent. A stray draw between
  // them breaks the match, and that is how a skipped pass is proved.
  EXPECT_DEATH(
      {
        Arm(false, true);
        RunLayerPassAndStop(kView);
      },
      std::string("inverse 1;sprites 1;gauge;gauge;") + kOverlayPassStops);
  EXPECT_DEATH(
      {
        Arm(true, false);
        RunLayerPassAndStop(kView);
      },
      std::string("inverse 1;sprites 1;gauge;gauge;") + kOverlayPassStops);
  // Only the two states together hold back the sprites and gauges; either one alone does not. The
  // view inverse is set in every case.
  EXPECT_DEATH(
      {
        Arm(true, true);
        RunLayerPassAndStop(kView);
      },
      std::string("inverse 1;") + kOverlayPassStops);
}

TEST_F(EffectsParticlesScreenPassDeathTest, FullScreenOverlayNeedsItsMaterialGatesAndShownSlot) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr uint32_t kMaterial = 0x82C52000;
  constexpr uint32_t kSlots = 0x82C5C6E0;  // 40-byte overlay slots
  struct Case {
    uint32_t material;
    int32_t a, b;
    uint32_t slot;
    uint8_t alpha, view;  // of the planted slot 7; the current view is 3
    bool drawn;
  };
  // Case four is the only one that draws, and each of the others changes one value of it: no
  // material, a negative first gate, a zero second gate, alpha 0, another view, a slot with
  // nothing planted, and slot 200.
  const Case cases[] = {
      {0, 1, 1, 7, 255, 3, false},          {kMaterial, -1, 1, 7, 255, 3, false},
      {kMaterial, 1, 0, 7, 255, 3, false},  {kMaterial, 1, 1, 7, 255, 3, true},
      {kMaterial, 1, 1, 7, 0, 3, false},    {kMaterial, 1, 1, 7, 255, 2, false},
      {kMaterial, 1, 1, 6, 255, 3, false},  {kMaterial, 1, 1, 200, 255, 3, false},
  };
  for (const Case& c : cases) {
    // Paused and held together silence the sprites and gauges, so only the overlay can print
    // between the inverse and the end marker. The drawn case also shows that the overlay does not
    // wait for those states.
    EXPECT_DEATH(
        {
          Arm(true, true);
          PlantU8(kViewNumber, 3);
          PlantU32(kSlots + 40 * 7, 0x82C53000);  // its text
          PlantU8(kSlots + 40 * 7 + 24, c.alpha);
          PlantU8(kSlots + 40 * 7 + 33, c.view);
          PlantU32(0x82B89030, c.material);
          PlantU32(0x82B89034, static_cast<uint32_t>(c.a));
          PlantU32(0x82B89038, static_cast<uint32_t>(c.b));
          PlantU32(0x82B8903C, c.slot);
          RunLayerPassAndStop(kView);
        },
        std::string("inverse 1;") + (c.drawn ? "overlay 82c52000;" : "") + kOverlayPassStops);
  }
}

}  // namespace
