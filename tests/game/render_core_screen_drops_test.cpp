// The screen drops: the offset texture, the pool's simulation step (the budget of finished drops,
// the fade and the slide) and the drawing of a view's drops on the graphics device.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/log_replay.h>
#include <vdkruntime/graphics/resource_locks.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/graphics/textures.h>

#include "render/core/core_api.h"
#include "render/core/screen/screen_quad_internal.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace g = vdk::graphics;
namespace core = tavo::render::core;

constexpr uint32_t kDevicePointer = 0x829A45D0;
constexpr uint32_t kViewCopies = 0x82C06220 + 244;
constexpr uint32_t kScreenCopy = 0x82B7D860 + 8;  // the post-processing frame's screen copy
constexpr uint32_t kDrops = 0x82B7F300;  // sixty 20-byte drops
constexpr uint32_t kIdle = kDrops + 1200;
constexpr uint32_t kSpawnEnable = kDrops + 1204;
constexpr uint32_t kDropTexture = kDrops + 1208;
constexpr uint32_t kDropSurface = kDrops + 1212;
constexpr uint32_t kStateCache = 0x82AABCD8;
constexpr uint32_t kDensity = kStateCache + 84;
constexpr uint32_t kStageCache = 0x82AABB70;
constexpr uint32_t kPixelShaders = 0x829A3ED0 + 512;
constexpr uint32_t kQuad = 0x38080000;

uint32_t Drop(uint32_t n) { return kDrops + 20 * n; }

class ScreenDropTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble(core::kDisableObjectShaderParams, [] {});
  }

  void PlantDrop(uint32_t n, uint32_t lifetime, uint32_t age, int32_t vertical, int32_t horizontal,
                 uint8_t opacity) {
    PlantU32(Drop(n) + 0, lifetime);
    PlantU32(Drop(n) + 4, age);
    PlantU32(Drop(n) + 8, static_cast<uint32_t>(vertical));
    PlantU32(Drop(n) + 12, static_cast<uint32_t>(horizontal));
    PlantU8(Drop(n) + 16, opacity);
  }
  // Every drop finished: lifetime 0, age 0.
  void PlantFinishedPool() {
    for (uint32_t n = 0; n < 60; ++n) PlantDrop(n, 0, 0, 0, 0, 0);
  }

  uint32_t Lifetime(uint32_t n) { return ReadU32(Drop(n)); }
  uint32_t Age(uint32_t n) { return ReadU32(Drop(n) + 4); }
};

TEST_F(ScreenDropTest, AnUpdateWithSpawningOffFinishesIdleAndTheNextReturnsAtOnce) {
  PlantFinishedPool();
  PlantU32(kSpawnEnable, 0);
  core::UpdateScreenDrops();
  EXPECT_EQ(ReadU8(kIdle), 1u);
  PlantDrop(5, 10, 3, 0, 0, 0);  // alive, but the idle pool is not stepped
  core::UpdateScreenDrops();
  EXPECT_EQ(Age(5), 3u);
  PlantU32(kSpawnEnable, 1);  // spawning wakes the pool up
  PlantU32(kDensity, 0);
  core::UpdateScreenDrops();
  EXPECT_EQ(Age(5), 4u);
  EXPECT_EQ(ReadU8(kIdle), 0u) << "the alive drop does not count against the budget";
}

// Each respawn draws three random values: lifetime = r1 % 100, vertical = trunc(r2 x 480/32768),
// horizontal = trunc(r3 x 640/32768), age 0 and opacity 255.
TEST_F(ScreenDropTest, WithDensityAHundredOneFinishedDropStaysAndFiftyNineRespawn) {
  PlantFinishedPool();
  PlantU32(kSpawnEnable, 1);
  PlantU32(kDensity, 100);
  vdk::crt::Srand(1234);
  core::UpdateScreenDrops();
  vdk::crt::Srand(1234);
  EXPECT_EQ(Lifetime(0), 0u);
  EXPECT_EQ(ReadU8(Drop(0) + 16), 0u);
  for (uint32_t n = 1; n < 60; ++n) {
    const int32_t r1 = vdk::crt::Rand(), r2 = vdk::crt::Rand(), r3 = vdk::crt::Rand();
    EXPECT_EQ(Lifetime(n), static_cast<uint32_t>(r1) % 100) << n;
    EXPECT_EQ(Age(n), 0u) << n;
    EXPECT_EQ(static_cast<int32_t>(ReadU32(Drop(n) + 8)),
              static_cast<int32_t>(static_cast<float>(r2) * (480.0f / 32768.0f)))
        << n;
    EXPECT_EQ(static_cast<int32_t>(ReadU32(Drop(n) + 12)),
              static_cast<int32_t>(static_cast<float>(r3) * (640.0f / 32768.0f)))
        << n;
    EXPECT_EQ(ReadU8(Drop(n) + 16), 255u) << n;
  }
  EXPECT_EQ(ReadU8(kIdle), 0u);
}

// With a limit L the first 61 - L finished drops stay finished: density 50 gives L = 30.
TEST_F(ScreenDropTest, TheBudgetKeepsTheFirstFinishedDropsAndRespawnsTheRest) {
  struct Case {
    uint32_t density;
    uint32_t kept;
    uint8_t idle;
  };
  const Case cases[] = {{0, 60, 1}, {50, 31, 0}, {100, 1, 0}, {150, 0, 0}};
  for (const Case& c : cases) {
    PlantFinishedPool();
    PlantU8(kIdle, 0);
    PlantU32(kSpawnEnable, 1);
    PlantU32(kDensity, c.density);
    vdk::crt::Srand(99);
    core::UpdateScreenDrops();
    uint32_t kept = 0;
    for (uint32_t n = 0; n < 60; ++n) {
      const bool respawned = ReadU8(Drop(n) + 16) == 255;
      if (!respawned) ++kept;
      EXPECT_EQ(respawned, n >= c.kept) << c.density << " drop " << n;
    }
    EXPECT_EQ(kept, c.kept) << c.density;
    EXPECT_EQ(ReadU8(kIdle), c.idle) << c.density;
  }
}

// Opacity = trunc(((lifetime - age) x 255) / lifetime) after the age step; the drop slides one
// unit down when the next random value modulo 10 is above 5.
TEST_F(ScreenDropTest, AliveDropsAgeFadeAndSlide) {
  PlantFinishedPool();
  PlantU8(kIdle, 0);
  PlantU32(kSpawnEnable, 0);
  PlantDrop(0, 10, 3, 50, 7, 200);
  PlantDrop(1, 1, 0, 50, 7, 200);
  PlantDrop(2, 99, 97, 50, 7, 200);
  vdk::crt::Srand(5);
  core::UpdateScreenDrops();
  vdk::crt::Srand(5);
  const int32_t slides[3] = {vdk::crt::Rand() % 10 > 5, vdk::crt::Rand() % 10 > 5,
                             vdk::crt::Rand() % 10 > 5};
  EXPECT_EQ(Age(0), 4u);
  EXPECT_EQ(ReadU8(Drop(0) + 16), 153u);  // 6 x 255 / 10
  EXPECT_EQ(Age(1), 1u);
  EXPECT_EQ(ReadU8(Drop(1) + 16), 0u);    // a lifetime of 1 fades out on its only update
  EXPECT_EQ(Age(2), 98u);
  EXPECT_EQ(ReadU8(Drop(2) + 16), 2u);    // 255 / 99 = 2.57
  for (uint32_t n = 0; n < 3; ++n)
    EXPECT_EQ(static_cast<int32_t>(ReadU32(Drop(n) + 8)), 50 + slides[n]) << n;
  EXPECT_EQ(ReadU8(kIdle), 0u) << "57 finished drops leave a budget of 3";
}

// The view rectangle (top 100, bottom 580, left 0, right 1280) places a drop at horizontal 320,
// vertical 240 at x = 320 x 1280 / 640 = 640 and y = 100 + 240 x 480 / 480 = 340; the quad is
// 16 wide and 24 high, its top corners at half the opacity of the bottom ones.
TEST_F(ScreenDropTest, TheDropQuadLiesOnTheViewRectangleAndFadesTowardsTheTop) {
  Commit(0x38080000, 0x1000);
  PlantU32(kViewCopies + 112 * 2 + 32, 100);
  PlantU32(kViewCopies + 112 * 2 + 36, 580);
  PlantU32(kViewCopies + 112 * 2 + 40, 0);
  PlantU32(kViewCopies + 112 * 2 + 44, 1280);
  PlantDrop(0, 50, 10, 240, 320, 200);
  core::BuildScreenDropQuad(vdk::GuestPtr<core::ScreenQuad>{kQuad},
                            vdk::GuestPtr<core::ScreenDrop>{Drop(0)}, 2);
  const float xy[4][2] = {{656, 340}, {640, 340}, {640, 364}, {656, 364}};
  const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // In single precision 200 x (1 / 255) x 0.5 x 255 = 100.0000076 on top and 200.0000153 below.
  const uint32_t alpha[4] = {100, 100, 200, 200};
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t v = kQuad + 52 * i;
    EXPECT_EQ(ReadFloat(v + 0), xy[i][0]) << i;
    EXPECT_EQ(ReadFloat(v + 4), xy[i][1]) << i;
    EXPECT_EQ(ReadFloat(v + 12), 1.0f) << i;
    EXPECT_EQ(ReadU32(v + 16), (alpha[i] << 24) | 0xFFFFFF) << i;
    EXPECT_EQ(ReadFloat(v + 20), st[i][0]) << i;
    EXPECT_EQ(ReadFloat(v + 24), st[i][1]) << i;
    EXPECT_EQ(ReadFloat(v + 28), xy[i][0]) << i;
    EXPECT_EQ(ReadFloat(v + 32), xy[i][1]) << i;
  }
}

// Both placements divide as unsigned words: a rectangle whose right edge lies left of its left
// edge, or a negative position, gives the wrapped product over 640 or 480, not a signed quotient.
TEST_F(ScreenDropTest, TheDropPlacementDividesUnsigned) {
  Commit(0x38080000, 0x1000);
  struct Case {
    int32_t top, bottom, left, right, vertical, horizontal;
    float x, y;
  };
  const Case cases[] = {
      // (2^32 - 32000) / 640 = 6710836; 100 + it.
      {0, 480, 100, 0, 240, 320, 6710936.0f, 240.0f},
      // (2^32 - 480) / 480 = 8947847; the horizontal as before on a plain rectangle.
      {0, 480, 0, 640, -1, 320, 320.0f, 8947847.0f},
  };
  for (const Case& c : cases) {
    PlantU32(kViewCopies + 32, static_cast<uint32_t>(c.top));
    PlantU32(kViewCopies + 36, static_cast<uint32_t>(c.bottom));
    PlantU32(kViewCopies + 40, static_cast<uint32_t>(c.left));
    PlantU32(kViewCopies + 44, static_cast<uint32_t>(c.right));
    PlantDrop(0, 50, 10, c.vertical, c.horizontal, 255);
    core::BuildScreenDropQuad(vdk::GuestPtr<core::ScreenQuad>{kQuad},
                              vdk::GuestPtr<core::ScreenDrop>{Drop(0)}, 0);
    EXPECT_EQ(ReadFloat(kQuad + 52 + 0), c.x) << c.vertical;  // V1 is the top-left corner
    EXPECT_EQ(ReadFloat(kQuad + 52 + 4), c.y) << c.vertical;
    EXPECT_EQ(ReadFloat(kQuad + 0), c.x + 16.0f) << c.vertical;
    EXPECT_EQ(ReadFloat(kQuad + 2 * 52 + 4), c.y + 24.0f) << c.vertical;
  }
}

// The offset texture: inside the disc of radius 7.5 around (8, 8) the two bytes are
// trunc(cos(x pi / 16) x 127) and trunc(cos(y pi / 16) x 127), outside both are 0.
TEST_F(ScreenDropTest, StartUpFinishesEveryDropAndBuildsTheOffsetTexture) {
  for (uint32_t n = 0; n < 60; ++n) PlantDrop(n, 9, 4, 1, 1, 1);
  core::InitScreenDrops();
  for (uint32_t n = 0; n < 60; ++n) {
    EXPECT_EQ(Lifetime(n), 0u) << n;
    EXPECT_EQ(Age(n), 0u) << n;
  }
  const uint32_t texture = ReadU32(kDropTexture);
  const uint32_t surface = ReadU32(kDropSurface);
  ASSERT_NE(texture, 0u);
  ASSERT_NE(surface, 0u);
  const uint32_t locked = kData;
  ASSERT_EQ(g::LockSurfaceRect(surface, locked, 0, 0), 0u);
  const int32_t pitch = static_cast<int32_t>(ReadU32(locked));
  const uint32_t bits = ReadU32(locked + 4);
  auto wave = [](uint32_t c) {
    return static_cast<uint8_t>(static_cast<int32_t>(std::cos(c * 0.19634954084936207) * 127.0));
  };
  uint32_t inside_count = 0;
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 0; x < 16; ++x) {
      const float dx = static_cast<float>(x) - 8.0f, dy = static_cast<float>(y) - 8.0f;
      const bool inside = std::sqrt(dx * dx + dy * dy) < 7.5f;
      inside_count += inside;
      const uint32_t texel = bits + y * static_cast<uint32_t>(pitch) + 2 * x;
      EXPECT_EQ(ReadU8(texel), inside ? wave(x) : 0) << x << "," << y;
      EXPECT_EQ(ReadU8(texel + 1), inside ? wave(y) : 0) << x << "," << y;
    }
  }
  EXPECT_GT(inside_count, 150u);
  g::UnlockSurfaceRect(surface);
  EXPECT_EQ(ReadU8(bits + 8 * static_cast<uint32_t>(pitch) + 2 * 8), 0u)
      << "cos(pi / 2) x 127 truncates to 0";
  EXPECT_EQ(ReadU8(bits + 8 * static_cast<uint32_t>(pitch) + 2 * 1), wave(1));
}

class ScreenDropDrawTest : public ScreenDropTest {
 protected:
  void SetUp() override {
    ScreenDropTest::SetUp();
    device_ = CreateDevice();
    PlantU32(kDevicePointer, device_);
    PlantU32(kPixelShaders + 164, 0x5F0000A4);
    PlantU32(kPixelShaders + 192, 0x5F0000C0);
    screen_copy_ = PlantTexture(64, 64, kArgb8Linear, 64 * 64 * 4);
    drop_texture_ = PlantTexture(16, 16, kArgb8Linear, 16 * 16 * 4);
    PlantU32(kScreenCopy, screen_copy_);
    PlantU32(kDropTexture, drop_texture_);
    for (uint32_t view = 0; view < 4; ++view) {
      PlantU32(kViewCopies + 112 * view + 8, 480);
      PlantU32(kViewCopies + 112 * view + 12, 640);
      PlantU32(kViewCopies + 112 * view + 36, 480);
      PlantU32(kViewCopies + 112 * view + 44, 640);
    }
    PlantFinishedPool();
    PlantU32(kSpawnEnable, 0);
    g::SetSamplerState(device_, 0, g::ss::kWalkFlagA, 1);
    g::SetSamplerState(device_, 0, g::ss::kWalkFlagB, 1);
  }
  const g::FrameLog& Log() { return *g::DeviceLog(device_); }
  uint32_t device_ = 0;
  uint32_t screen_copy_ = 0;
  uint32_t drop_texture_ = 0;
};

// The screen copy first, then every drop older than 2; views other than 0 do not step the pool.
TEST_F(ScreenDropDrawTest, AViewDrawsTheCopyThenTheDropsOlderThanTwo) {
  PlantDrop(3, 50, 2, 10, 10, 100);
  PlantDrop(7, 50, 3, 10, 10, 100);
  PlantDrop(9, 50, 40, 10, 10, 100);
  core::DrawScreenDropsForView(1);
  EXPECT_EQ(Age(3), 2u);
  ASSERT_EQ(Log().draws.size(), 3u);
  g::LogReplay replay(Log());
  EXPECT_EQ(replay.At(0).state.pixel_shader, 0x5F0000A4u);
  EXPECT_TRUE(g::fetch::kWalkFlagA.Get(replay.At(0).state.fetch[0][4])) << "the copy keeps them";
  const g::BoundState s = replay.At(1).state;
  EXPECT_EQ(s.pixel_shader, 0x5F0000C0u);
  EXPECT_EQ(s.textures[0], drop_texture_);
  EXPECT_EQ(s.textures[1], screen_copy_);
  EXPECT_EQ(s.textures[2], 0u);
  EXPECT_EQ(s.render_states[g::rs::kSourceBlend / 4], 6u);
  EXPECT_EQ(s.render_states[g::rs::kDestinationBlend / 4], 7u);
  EXPECT_EQ(s.render_states[g::rs::kAlphaBlendEnable / 4], 1u);
  EXPECT_EQ(s.render_states[g::rs::kDepthEnable / 4], 0u);
  for (uint32_t sampler = 0; sampler < 2; ++sampler) {
    EXPECT_EQ(g::fetch::kAddressU.Get(s.fetch[sampler][0]), 2u);
    EXPECT_EQ(g::fetch::kAddressV.Get(s.fetch[sampler][0]), 2u);
  }
  EXPECT_FALSE(g::fetch::kWalkFlagA.Get(s.fetch[0][4]));
  EXPECT_FALSE(g::fetch::kWalkFlagB.Get(s.fetch[0][4]));
  // Afterwards: stages 0 and 1 unbound, walk flags 1, depth on with less-or-equal, blending on.
  EXPECT_EQ(ReadU32(kStageCache + 32), 0u);
  EXPECT_EQ(ReadU32(kStageCache + 36 + 32), 0u);
  EXPECT_EQ(g::GetSamplerState(device_, 0, g::ss::kWalkFlagA), 1u);
  EXPECT_EQ(g::GetSamplerState(device_, 0, g::ss::kWalkFlagB), 1u);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kDepthEnable), 1u);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kDepthFunction), 3u);
  EXPECT_EQ(ReadU32(kStateCache + 56), 1u);
  EXPECT_EQ(ReadU32(kStateCache + 12), 1u);
  EXPECT_EQ(ReadU32(kStateCache + 68), 0x5F0000C0u);
}

TEST_F(ScreenDropDrawTest, ViewZeroStepsThePoolAndAnIdlePoolDrawsNothing) {
  PlantDrop(4, 50, 2, 10, 10, 100);
  core::DrawScreenDropsForView(0);
  EXPECT_EQ(Age(4), 3u);
  EXPECT_EQ(Log().draws.size(), 2u) << "the copy and the drop that just turned 3";
  PlantFinishedPool();
  core::DrawScreenDropsForView(0);  // all finished, spawning off: idle
  EXPECT_EQ(ReadU8(kIdle), 1u);
  EXPECT_EQ(Log().draws.size(), 2u);
}

}  // namespace
