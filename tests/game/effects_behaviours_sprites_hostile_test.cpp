// The sprite behaviour classes on hostile object data: every word after the base record of each
// class's object replaced by a hostile pattern (NaN, infinities, huge and negative values, counts
// and frame words far outside their tables), then updated, drawn and triggered. Nothing may write
// past the object or keep an update busy.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/sprites/sprites_api.h"
#include "effects_behaviours_sprites_fixture.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

// The base fixture plants no double for the material's motion read, which the scroll (id 19) makes
// at set-up. This one writes two values through the pointers in r6 and r7 and leaves the mode word
// that r5 points at as it was.
class EffectsBehavioursSpritesHostileTest : public EffectsBehavioursSpritesFixture {
 protected:
  void SetUp() override {
    EffectsBehavioursSpritesFixture::SetUp();
    RegisterRawDouble(kGetUvMotion, [this](vdk::PPCContext& c, uint8_t*) {
      PlantFloat(c.r6.u32, 0.75f);
      PlantFloat(c.r7.u32, -0.5f);
    });
  }
};

// One row for each sprite class. The size is the object's length in bytes, so the guard words
// start exactly there; a wrong size would either miss an overrun or put the guard inside the
// object. A null trigger means that the row skips the trigger step.
struct HostileClass {
  uint32_t id;
  uint32_t size;
  void (*init)(uint32_t, uint32_t, uint32_t, uint32_t, float);
  void (*update)(uint32_t);
  void (*draw)(uint32_t, uint32_t);
  uint32_t (*trigger)(uint32_t);
};

// The wrappers give the six initialisers one plain function pointer type, so the table can hold
// them side by side.
void Init17(uint32_t o, uint32_t p, uint32_t s, uint32_t m, float v) {
  bh::kInitFadeInOutSprite(o, p, s, m, v);
}
void Init18(uint32_t o, uint32_t p, uint32_t s, uint32_t m, float v) {
  bh::kInitScalingSprite(o, p, s, m, v);
}
void Init19(uint32_t o, uint32_t p, uint32_t s, uint32_t m, float v) {
  bh::kInitMaterialScroll(o, p, s, m, v);
}
void Init20(uint32_t o, uint32_t p, uint32_t s, uint32_t m, float v) {
  bh::kInitSegmentQuad(o, p, s, m, v);
}
void Init27(uint32_t o, uint32_t p, uint32_t s, uint32_t m, float v) {
  bh::kInitDelayedFadeSprite(o, p, s, m, v);
}
void Init31(uint32_t o, uint32_t p, uint32_t s, uint32_t m, float v) {
  bh::kInitFadingSprite(o, p, s, m, v);
}
// Stands in for id 20, because the frame loop calls update without a null check.
void NoUpdate(uint32_t) {}

TEST_F(EffectsBehavioursSpritesHostileTest, HostileWordsStayInsideTheObject) {
  const std::vector<HostileClass> classes = {
      {17, 72, Init17, [](uint32_t o) { bh::kUpdateFadeInOutSprite(o); },
       [](uint32_t o, uint32_t v) { bh::kDrawFadeInOutSprite(o, v); }, nullptr},
      {18, 56, Init18, [](uint32_t o) { bh::kUpdateScalingSprite(o); },
       [](uint32_t o, uint32_t v) { bh::kDrawScalingSprite(o, v); }, nullptr},
      {19, 84, Init19, [](uint32_t o) { bh::kUpdateMaterialScroll(o); },
       [](uint32_t o, uint32_t v) { bh::kDrawMaterialScroll(o, v); },
       [](uint32_t o) { return bh::kStopMaterialScroll(o); }},
      {20, 108, Init20, NoUpdate, [](uint32_t o, uint32_t v) { bh::kDrawSegmentQuads(o, v); },
       [](uint32_t o) { return bh::kStopSegmentQuad(o); }},
      {27, 60, Init27, [](uint32_t o) { bh::kUpdateDelayedFadeSprite(o); },
       [](uint32_t o, uint32_t v) { bh::kDrawDelayedFadeSprite(o, v); }, nullptr},
      {31, 72, Init31, [](uint32_t o) { bh::kUpdateFadingSprite(o); },
       [](uint32_t o, uint32_t v) { bh::kDrawFadingSprite(o, v); }, nullptr},
  };
  // NaN, +-infinity, 1e30, -1.0, 2^27 as a float; INT32_MAX, -1, 12 and 2^27 as words.
  const std::vector<uint32_t> patterns = {0x7FC00000u, 0x7F800000u, 0xFF800000u, 0x7149F2CAu,
                                          0xBF800000u, 0x4D000000u, 0x7FFFFFFFu, 0xFFFFFFFFu,
                                          12u,         0x08000000u};
  // Differs from zero and from each pattern, so a stray write of either kind changes a guard word.
  constexpr uint32_t kGuard = 0xA5A5A5A5u;
  constexpr uint32_t kGuardWords = 8;
  PlantVector(kPosition, 1.0f, 2.0f, 3.0f);
  PlantVector(kSecond, 2.0f, 0.5f, 0.5f);
  for (const HostileClass& c : classes) {
    for (const uint32_t pattern : patterns) {
      SCOPED_TRACE(testing::Message() << "id " << c.id << " pattern " << std::hex << pattern);
      // The rows share one scratch address and differ in size, so the object and its guard area
      // are cleared before each round.
      for (uint32_t i = 0; i < c.size + 4 * kGuardWords; i += 4) PlantU32(kScratch + i, 0);
      for (uint32_t i = 0; i < kGuardWords; ++i) PlantU32(kScratch + c.size + 4 * i, kGuard);
      // Set-up runs before the hostile words go in, so the base record in the first 32 bytes stays
      // as set-up made it.
      c.init(kScratch, kPosition, kSecond, kMaterial, 0.5f);
      // For size 72 this replaces the ten words at 32 to 68.
      for (uint32_t at = 32; at < c.size; at += 4) PlantU32(kScratch + at, pattern);
      // The calls bypass the registry, so nothing removes the object and it is still drawn after
      // its finished byte is set.
      for (int frame = 0; frame < 3; ++frame) {
        c.update(kScratch);
        c.draw(kScratch, kView);
      }
      if (c.trigger != nullptr) c.trigger(kScratch);
      for (uint32_t i = 0; i < kGuardWords; ++i) {
        EXPECT_EQ(ReadU32(kScratch + c.size + 4 * i), kGuard);
      }
      // The finished byte at +28 must still read as 0 or 1.
      EXPECT_LE(ReadU8(kScratch + 28), 1u);
    }
  }
}

}  // namespace
}  // namespace tavo::test
