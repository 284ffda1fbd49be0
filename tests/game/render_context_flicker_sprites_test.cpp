// The flicker sprite groups' drawing step: the visible sprites of each requested group with a
// material drawn as effect items at a jittered position with a flickering alpha (three random
// numbers a sprite, in the order x, y, alpha), the requests cleared, and the scripts' counts
// kept to the groups and sprites that exist.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "render/context/context_api.h"
#include "render/passes/passes_api.h"
#include "render_passes_screen_quad_fixture.h"

namespace {

namespace context = tavo::render::context;
namespace passes = tavo::render::passes;
namespace core = tavo::render::core;

constexpr uint32_t kWords = 0x82CAC010;   // the group count, the overlay suppress word
constexpr uint32_t kGroups = 0x82CAC020;  // 1320 bytes a group
constexpr uint32_t kGroupSize = 1320;
constexpr uint32_t kSetRenderAlpha = 0x821EC988;
constexpr uint32_t kColourByteScale = 0x82005DB8;
constexpr uint32_t kRandomScale = 0x82009F18;
constexpr float kScale = 1.0f / 32768.0f;

// Offsets in a group.
constexpr uint32_t kSprites = 4, kCount = 1284, kMaterialWord = 1292, kBaseX = 1296,
                   kBaseY = 1300, kJitter = 1304, kBaseAlpha = 1308, kAlphaAmplitude = 1312,
                   kRequest = 1316;

uint32_t Group(uint32_t g) { return kGroups + kGroupSize * g; }
uint32_t Sprite(uint32_t g, uint32_t s) { return Group(g) + kSprites + 32 * s; }

// The console's rand: the seed stepped, its bits 16 to 30.
int32_t NextRand(uint32_t& seed) {
  seed = seed * vdk::crt::kRandMultiplier + vdk::crt::kRandIncrement;
  return static_cast<int32_t>((seed >> 16) & 0x7FFF);
}

// base - a + r x 2a x scale: the product rounded, then fused with the scale and -a, then base.
float Jittered(float base, float a, int32_t r) {
  const float span = static_cast<float>(r) * (a + a);
  return vdk::ppc::MultiplyAddSingle(span, kScale, -a) + base;
}

class FlickerSpritesTest : public tavo::test::ScreenQuadFixture {
 protected:
  void SetUp() override {
    ScreenQuadFixture::SetUp();
    PlantFloat(kColourByteScale, 255.0f);
    PlantFloat(kRandomScale, kScale);
    RegisterDouble<void(float)>(kSetRenderAlpha, [this](float a) { alphas_.push_back(a); });
    for (uint32_t a = kWords; a < Group(4); a += 4) PlantU32(a, 0);
  }

  // A requested group of count sprites (visible as the mask's bits), 16 x 8 each.
  void PlantGroup(uint32_t g, uint32_t count, uint32_t visible_mask, float x, float y,
                  float jitter, float alpha, float alpha_amplitude) {
    for (uint32_t s = 0; s < 40; ++s) {
      PlantFloat(Sprite(g, s) + 0, 16.0f);
      PlantFloat(Sprite(g, s) + 4, 8.0f);
      PlantFloat(Sprite(g, s) + 16, 1.0f);
      PlantFloat(Sprite(g, s) + 20, 1.0f);
      PlantU8(Sprite(g, s) + 28, (visible_mask >> s) & 1 ? 1 : 0);
    }
    PlantU32(Group(g) + kCount, count);
    PlantU32(Group(g) + kMaterialWord, kMaterial);
    PlantFloat(Group(g) + kBaseX, x);
    PlantFloat(Group(g) + kBaseY, y);
    PlantFloat(Group(g) + kJitter, jitter);
    PlantFloat(Group(g) + kBaseAlpha, alpha);
    PlantFloat(Group(g) + kAlphaAmplitude, alpha_amplitude);
    PlantU32(Group(g) + kRequest, 1);
  }

  // The hash of a 16 x 8 sprite drawn at (x, y), drawn once more as the screen quad (the stage
  // applications of that draw are not kept).
  uint64_t HashAt(float x, float y) {
    const std::vector<Applied> kept = applied_;
    passes::DrawScreenQuad(kView, {{x, x + 16}, {y, y + 8}, {1, 0}, {1, 0}}, kMaterial);
    applied_ = kept;
    return Draws().back().vertex_hash;
  }

  std::vector<float> alphas_;
};

// Without jitter every visible sprite is drawn at the base with alpha base x 255, and three
// random numbers are still drawn for each; the request is cleared, the rest kept.
TEST_F(FlickerSpritesTest, AStillGroupDrawsItsVisibleSpritesAtTheBase) {
  PlantGroup(0, 3, 0b101, 40.0f, 20.0f, 0.0f, 0.5f, 0.0f);
  PlantU32(kWords, 1);
  vdk::crt::Srand(77);
  uint32_t seed = 77;
  context::DrawFlickerSpriteGroups(kView);
  for (int i = 0; i < 6; ++i) NextRand(seed);
  EXPECT_EQ(vdk::crt::RandSeed(), seed);
  EXPECT_EQ(alphas_, (std::vector<float>{0.5f * 255.0f, 0.5f * 255.0f}));
  ASSERT_EQ(Draws().size(), 2u);
  const uint64_t first = Draws()[0].vertex_hash, second = Draws()[1].vertex_hash;
  const uint64_t want = HashAt(40.0f, 20.0f);
  EXPECT_EQ(first, want);
  EXPECT_EQ(second, want);
  ASSERT_EQ(applied_.size(), 2u);
  EXPECT_EQ(applied_[0].material, kMaterial);
  EXPECT_EQ(ReadU32(Group(0) + kRequest), 0u);
  EXPECT_EQ(ReadU32(Group(0) + kCount), 3u);
  EXPECT_EQ(ReadU8(Sprite(0, 2) + 28), 1u);
}

// The scene view's closing step at its entry draws the requested groups, once a request: a
// group without a request is not drawn, and a second step in the same frame draws nothing.
TEST_F(FlickerSpritesTest, TheViewClosingEntryDrawsEachRequestOnce) {
  const vdk::guest::Entry<0x821E0F20, void(uint32_t)> close_view_step;
  PlantGroup(0, 2, 0b11, 40.0f, 20.0f, 0.0f, 0.5f, 0.0f);
  PlantGroup(1, 1, 0b1, 60.0f, 30.0f, 0.0f, 0.5f, 0.0f);
  PlantU32(Group(1) + kRequest, 0);
  PlantU32(kWords, 2);
  close_view_step(kView);
  ASSERT_EQ(Draws().size(), 2u);
  const uint64_t want = HashAt(40.0f, 20.0f);
  const size_t drawn = Draws().size();
  EXPECT_EQ(Draws()[0].vertex_hash, want);
  EXPECT_EQ(Draws()[1].vertex_hash, want);
  EXPECT_EQ(ReadU32(Group(0) + kRequest), 0u);
  close_view_step(kView);
  EXPECT_EQ(Draws().size(), drawn) << "no request left";
}

// With amplitudes the position and alpha follow the random sequence: x, then y, then alpha.
TEST_F(FlickerSpritesTest, JitterAndFlickerFollowTheRandomSequence) {
  PlantGroup(0, 1, 0b1, 100.0f, 50.0f, 4.0f, 0.75f, 0.25f);
  PlantU32(kWords, 1);
  vdk::crt::Srand(1234);
  uint32_t seed = 1234;
  context::DrawFlickerSpriteGroups(kView);
  const float x = Jittered(100.0f, 4.0f, NextRand(seed));
  const float y = Jittered(50.0f, 4.0f, NextRand(seed));
  const float alpha = Jittered(0.75f, 0.25f, NextRand(seed));
  ASSERT_EQ(alphas_.size(), 1u);
  EXPECT_EQ(alphas_[0], alpha * 255.0f);
  ASSERT_EQ(Draws().size(), 1u);
  const uint64_t seen = Draws()[0].vertex_hash;
  EXPECT_EQ(HashAt(x, y), seen);
}

// The groups' states: without a request or a material a group keeps its fields; a group with no
// sprites loses its request; while the overlays are suppressed requests stay pending.
TEST_F(FlickerSpritesTest, OnlyRequestedGroupsWithAMaterialAreDrawnAndLoseTheirRequest) {
  struct Case {
    const char* what;
    uint32_t request, material, count, suppress;
    size_t draws;
    uint32_t request_after;
  };
  const Case cases[] = {
      {"drawn", 1, 1, 2, 0, 2, 0},
      {"no request", 0, 1, 2, 0, 0, 0},
      {"no material", 1, 0, 2, 0, 0, 1},
      {"no sprites", 1, 1, 0, 0, 0, 0},
      {"suppressed", 1, 1, 2, 1, 0, 1},
      {"a request as any word", 0x80000000u, 1, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantGroup(0, c.count, 0b11, 0, 0, 0, 1, 0);
    PlantU32(Group(0) + kRequest, c.request);
    PlantU32(Group(0) + kMaterialWord, c.material != 0 ? kMaterial : 0);
    PlantU32(kWords, 1);
    PlantU32(kWords + 4, c.suppress);
    const size_t before = Draws().size();
    context::DrawFlickerSpriteGroups(kView);
    EXPECT_EQ(Draws().size() - before, c.draws);
    EXPECT_EQ(ReadU32(Group(0) + kRequest), c.request_after);
    EXPECT_EQ(ReadU32(Group(0) + kCount), c.count);
  }
  // A request left pending while the overlays were suppressed is drawn by the next step.
  PlantGroup(0, 2, 0b11, 0, 0, 0, 1, 0);
  PlantU32(kWords + 4, 1);
  context::DrawFlickerSpriteGroups(kView);
  PlantU32(kWords + 4, 0);
  const size_t before = Draws().size();
  context::DrawFlickerSpriteGroups(kView);
  EXPECT_EQ(Draws().size() - before, 2u);
  EXPECT_EQ(ReadU32(Group(0) + kRequest), 0u);
}

// The scripts' counts: no more groups than exist and no more than 40 sprites of a group are
// drawn, even when the words past them look like requested groups and visible sprites.
TEST_F(FlickerSpritesTest, CountsPastTheGroupsAndSpritesDrawOnlyWhatExists) {
  PlantGroup(0, 41, 0xFFFFFFFFu, 0, 0, 0, 1, 0.25f);  // sprite 40's visible byte: the amplitude's
  for (uint32_t s = 32; s < 40; ++s) PlantU8(Sprite(0, s) + 28, 1);
  PlantGroup(1, 0, 0, 0, 0, 0, 1, 0);
  PlantGroup(2, 0, 0, 0, 0, 0, 1, 0);
  PlantGroup(3, 1, 1, 0, 0, 0, 1, 0);  // past the groups
  PlantU32(kWords, 4);
  context::DrawFlickerSpriteGroups(kView);
  EXPECT_EQ(Draws().size(), 40u);
  EXPECT_EQ(ReadU32(Group(3) + kRequest), 1u);
}

}  // namespace
