// The loading screen's frame on the graphics device: the recorded clear, three draws of the one
// vertex array (background, picture, bar) with the pipeline and blending they read, and the
// present; the bar's right edge by the progress (explicit, by time, bounded, finished); the
// texture binding through the stage cache; and the tinted bar with its colour, cached blend
// factors and edge constant.
#include <bit>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/log_replay.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/core_api.h"
#include "runtime/graphics_fixture.h"

namespace tavo::render::core::test {
namespace {

namespace g = vdk::graphics;

constexpr uint32_t kDevicePointer = 0x829A45D0;
constexpr uint32_t kShaderTables = 0x829A3ED0;  // vertex shaders, pixel shaders, declarations
constexpr uint32_t kVertexShaders = kShaderTables;
constexpr uint32_t kPixelShaders = kShaderTables + 512;
constexpr uint32_t kDeclarations = kShaderTables + 1024;
constexpr uint32_t kStateCache = 0x82AABCD8;
constexpr uint32_t kStageCache = 0x82AABB70;  // block 0: the texture at +32
constexpr uint32_t kBackground = 0x82B7D880;  // the background render thread's words
constexpr uint32_t kStartTick = kBackground + 24;
constexpr uint32_t kDuration = kBackground + 20;
constexpr uint32_t kOverride = kBackground + 28;
constexpr uint32_t kScreen = 0x82B88050;  // 4 vertices of 36 bytes, the rectangle, 3 textures
constexpr uint32_t kRect = kScreen + 144;

constexpr uint32_t kVertexShader = 0x5A000004;
constexpr uint32_t kDeclaration = 0x5D000004;
constexpr uint32_t kPixelShader = 0x5F000029;
constexpr uint32_t kTintedShader = 0x5F000037;

// The screen in drawing units: pixels x 1/1280 across, x 1/720 down.
constexpr float kX = 1.0f / 1280.0f;
constexpr float kY = 1.0f / 720.0f;

uint32_t g_now = 0;
uint32_t Now() { return g_now; }
void NoSleep(uint32_t) {}
void NoSleepTicks(uint32_t, uint32_t) {}
// The render clock the frame reads its ticks from: the test's own time, no sleeps.
constexpr RenderClock kTestClock{&NoSleep, &NoSleepTicks, &Now};

struct Corners {
  float x0, y0, x1, y1;
};

class LoadingFrameTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    SetRenderClock(&kTestClock);
    device_ = CreateDevice();
    PlantU32(kDevicePointer, device_);
    PlantU32(kVertexShaders + 4 * 4, kVertexShader);
    PlantU32(kDeclarations + 4 * 4, kDeclaration);
    PlantU32(kPixelShaders + 4 * 41, kPixelShader);
    PlantU32(kPixelShaders + 4 * 55, kTintedShader);
    for (uint32_t a = kStateCache; a < kStateCache + 16; a += 4)
      PlantU32(a, 0xEEEE0000 + a % 64);
    PlantU32(kStageCache + 32, 0);
    background_ = PlantTexture(16, 16, kArgb8Linear, 16 * 16 * 4);
    image_ = PlantTexture(16, 16, kArgb8Linear, 16 * 16 * 4);
    bar_ = PlantTexture(16, 16, kArgb8Linear, 16 * 16 * 4);
    PlantU32(kScreen + 160, image_);
    PlantU32(kScreen + 164, background_);
    PlantU32(kScreen + 168, bar_);
    PlantFloat(kRect + 0, 320.0f);
    PlantFloat(kRect + 4, 160.0f);
    PlantFloat(kRect + 8, 640.0f);
    PlantFloat(kRect + 12, 320.0f);
    for (uint32_t i = 0; i < 4; ++i) {  // what the image loading writes
      PlantFloat(kScreen + 36 * i + 8, 0.0f);
      PlantFloat(kScreen + 36 * i + 12, 1.0f);
      PlantU32(kScreen + 36 * i + 16, 0xFFFFFFFF);
      PlantFloat(kScreen + 36 * i + 20, (i == 1 || i == 2) ? 1.0f : 0.0f);
      PlantFloat(kScreen + 36 * i + 24, i >= 2 ? 1.0f : 0.0f);
      PlantU32(kScreen + 36 * i + 28, 0xABCD0000 + i);  // never written
    }
    SetProgress(-1, 1000, 4000, 2000);  // a quarter of the animation
  }
  void TearDown() override {
    SetRenderClock(nullptr);
    GraphicsTest::TearDown();
  }

  void SetProgress(int32_t progress_override, uint32_t start, int32_t duration, uint32_t now) {
    PlantU32(kOverride, static_cast<uint32_t>(progress_override));
    PlantU32(kStartTick, start);
    PlantU32(kDuration, static_cast<uint32_t>(duration));
    g_now = now;
  }

  const g::FrameLog& Log() { return *g::DeviceLog(device_); }

  Corners VertexCorners() {
    return {ReadFloat(kScreen + 0), ReadFloat(kScreen + 4), ReadFloat(kScreen + 36 * 2 + 0),
            ReadFloat(kScreen + 36 * 2 + 4)};
  }
  void ExpectRectangle(const Corners& c) {
    const float x[4] = {c.x0, c.x1, c.x1, c.x0};
    const float y[4] = {c.y0, c.y0, c.y1, c.y1};
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(ReadFloat(kScreen + 36 * i + 0), x[i]) << i;
      EXPECT_EQ(ReadFloat(kScreen + 36 * i + 4), y[i]) << i;
    }
  }
  // The hash the device records for the vertex array with the rectangle c in place: drawn once
  // more from a copy, so the comparison needs no knowledge of the hash.
  uint64_t HashWithRectangle(const Corners& c) {
    constexpr uint32_t kCopy = kData + 0x400;
    for (uint32_t offset = 0; offset < 144; offset += 4)
      PlantU32(kCopy + offset, ReadU32(kScreen + offset));
    const float x[4] = {c.x0, c.x1, c.x1, c.x0};
    const float y[4] = {c.y0, c.y0, c.y1, c.y1};
    for (uint32_t i = 0; i < 4; ++i) {
      PlantFloat(kCopy + 36 * i, x[i]);
      PlantFloat(kCopy + 36 * i + 4, y[i]);
    }
    const size_t before = Log().draws.size();
    g::DrawIndexedFromMemory(device_, g::primitive::kTriangleList, 0, 4, 6, kScreen + 172,
                             g::index_format::k16Bit, kCopy, 36);
    EXPECT_EQ(Log().draws.size(), before + 1);
    return Log().draws.back().vertex_hash;
  }

  uint32_t device_ = 0;
  uint32_t background_ = 0;
  uint32_t image_ = 0;
  uint32_t bar_ = 0;
};

TEST_F(LoadingFrameTest, AFrameClearsDrawsBackgroundPictureAndBarAndPresents) {
  DrawLoadingScreenFrame(0);

  const g::FrameLog& log = Log();
  ASSERT_EQ(log.order.size(), 5u);
  EXPECT_EQ(log.order[0].kind, g::CommandKind::kClear);
  for (uint32_t i = 1; i <= 3; ++i)
    EXPECT_EQ(log.order[i].kind, g::CommandKind::kDraw) << i;
  EXPECT_EQ(log.order[4].kind, g::CommandKind::kPresent);
  ASSERT_EQ(log.clears.size(), 1u);
  EXPECT_TRUE(log.clears[0].rects.empty());
  EXPECT_EQ(log.clears[0].flags, 15u) << "the colour targets only";
  EXPECT_EQ(log.clears[0].color, 0u);
  EXPECT_EQ(log.clears[0].depth, 1.0f);
  EXPECT_EQ(log.presents.size(), 1u);

  ASSERT_EQ(log.draws.size(), 3u);
  g::LogReplay replay(log);
  const uint32_t textures[3] = {background_, image_, bar_};
  for (uint32_t d = 0; d < 3; ++d) {
    const g::RecordedDraw& draw = log.draws[d];
    EXPECT_EQ(draw.kind, g::DrawKind::kIndexedFromMemory) << d;
    EXPECT_EQ(draw.primitive, 4u) << d;
    EXPECT_EQ(draw.count, 6u) << d;
    EXPECT_EQ(draw.vertex_bytes, 4u * 36) << "four vertices of 36 bytes";
    EXPECT_EQ(draw.index_bytes, 12u);
    const g::BoundState& s = replay.At(d).state;
    EXPECT_EQ(s.textures[0], textures[d]) << d;
    EXPECT_EQ(s.vertex_shader, kVertexShader) << d;
    EXPECT_EQ(s.pixel_shader, kPixelShader) << d;
    EXPECT_EQ(s.declaration, kDeclaration) << d;
    EXPECT_EQ(s.render_states[g::rs::kAlphaTestEnable / 4], 0u) << d;
    EXPECT_EQ(s.render_states[g::rs::kAlphaBlendEnable / 4], 1u) << d;
    EXPECT_EQ(s.render_states[g::rs::kSourceBlend / 4], 6u) << d;
    EXPECT_EQ(s.render_states[g::rs::kDestinationBlend / 4], 7u) << d;
  }
  // Linear filtering is set for the bar and stays.
  EXPECT_EQ(g::GetSamplerState(device_, 0, g::ss::kMagFilter), 1u);
  EXPECT_EQ(g::GetSamplerState(device_, 0, g::ss::kMinFilter), 1u);
  EXPECT_EQ(g::fetch::kMagFilter.Get(replay.At(2).state.fetch[0][3]), 1u);
  EXPECT_EQ(g::fetch::kMinFilter.Get(replay.At(2).state.fetch[0][3]), 1u);

  // The two triangles 0 1 2 and 0 2 3.
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(ReadU16(kScreen + 172 + 2 * i), indices[i]) << i;

  // The three rectangles: the whole screen, the picture's pixels scaled, and the bar a quarter
  // of the way (1000 of 4000 ms: 0.25 x 960 + 160 = 400 pixels).
  const Corners full{0.0f, 0.0f, 1.0f, 1.0f};
  const Corners picture{320.0f * kX, 160.0f * kY, 960.0f * kX, 480.0f * kY};
  const Corners bar{0.125f, 0.8125f, 400.0f * kX, 0.84375f};
  ExpectRectangle(bar);
  const uint64_t drawn[3] = {log.draws[0].vertex_hash, log.draws[1].vertex_hash,
                             log.draws[2].vertex_hash};
  EXPECT_EQ(HashWithRectangle(full), drawn[0]);
  EXPECT_EQ(HashWithRectangle(picture), drawn[1]);
  EXPECT_EQ(HashWithRectangle(bar), drawn[2]);
  EXPECT_EQ(ReadU32(kScreen + 28), 0xABCD0000u) << "the second coordinate pair is not written";
  EXPECT_EQ(ReadU32(kScreen + 36 * 3 + 16), 0xFFFFFFFFu);
}

TEST_F(LoadingFrameTest, ThePipelineIsCachedButTheBlendWordsAreNot) {
  DrawLoadingScreenFrame(0);
  EXPECT_EQ(ReadU32(kStateCache + 72), kDeclaration);
  EXPECT_EQ(ReadU32(kStateCache + 64), kVertexShader);
  EXPECT_EQ(ReadU32(kStateCache + 68), kPixelShader);
  for (uint32_t a = kStateCache; a < kStateCache + 16; a += 4)
    EXPECT_EQ(ReadU32(a), 0xEEEE0000 + a % 64) << std::hex << a;
  EXPECT_EQ(ReadU32(kStageCache + 32), bar_) << "stage 0's cache holds the last texture bound";
}

// A texture the stage cache already records is not bound again: the cache says the background
// is bound while the device holds none, so the first rectangle draws with none.
TEST_F(LoadingFrameTest, ATextureTheStageCacheRecordsIsNotBoundAgain) {
  PlantU32(kStageCache + 32, background_);
  DrawLoadingScreenFrame(0);
  ASSERT_EQ(Log().draws.size(), 3u);
  g::LogReplay replay(Log());
  EXPECT_EQ(replay.At(0).state.textures[0], 0u);
  EXPECT_EQ(replay.At(1).state.textures[0], image_);
}

TEST_F(LoadingFrameTest, TheBarFollowsTheProgressWithinItsBounds) {
  struct Case {
    const char* what;
    int32_t progress_override;
    uint32_t start;
    int32_t duration;
    uint32_t now;
    uint32_t mode;
    float right_pixels;  // p x 960 + 160, or the finished edge (-1)
  };
  const Case cases[] = {
      {"an explicit half", 50, 1000, 4000, 9000, 0, 640.0f},
      {"an explicit zero ignores the time", 0, 1000, 4000, 3000, 0, 160.0f},
      {"an explicit value past full", 300, 1000, 4000, 1000, 0, 1120.0f},
      {"a huge explicit value", 0x7FFFFFFF, 1000, 4000, 1000, 0, 1120.0f},
      {"no time passed", -1, 1000, 4000, 1000, 0, 160.0f},
      {"a quarter of the time", -1, 1000, 4000, 2000, 0, 400.0f},
      {"past the duration", -1, 1000, 4000, 60000, 0, 1120.0f},
      {"a zero duration", -1, 1000, 0, 1500, 0, 1120.0f},
      {"the tick count wrapped", -5, 0xFFFFFF00u, 1024, 0x100, 0, 640.0f},
      {"a tick before the start", -1, 5000, 4000, 4000, 0, 160.0f},
      {"a negative duration", -1, 1000, -4000, 2000, 0, 160.0f},
      {"finished, whatever the progress", 0, 1000, 4000, 1000, 1, -1.0f},
      {"finished, any mode but 0", -1, 1000, 4000, 1000, 7, -1.0f},
  };
  for (const Case& c : cases) {
    SetProgress(c.progress_override, c.start, c.duration, c.now);
    DrawLoadingScreenFrame(c.mode);
    const float right = c.right_pixels < 0.0f ? 0.875f : c.right_pixels * kX;
    EXPECT_EQ(ReadFloat(kScreen + 36 * 1 + 0), right) << c.what;
    EXPECT_EQ(ReadFloat(kScreen + 36 * 2 + 0), right) << c.what;
    EXPECT_EQ(ReadFloat(kScreen + 0), 0.125f) << c.what;
  }
  EXPECT_EQ(Log().presents.size(), std::size(cases));
}

class TintedBarTest : public LoadingFrameTest {
 protected:
  // What the draw read: its inputs and the hash of its vertices (from the caller's frame).
  struct Drawn {
    g::DrawInputs inputs;
    uint64_t vertex_hash;
  };
  Drawn DrawOne(float x0, float y0, float x1, float y1, float alpha) {
    const size_t before = Log().draws.size();
    DrawTintedLoadingBar(x0, y0, x1, y1, alpha);
    EXPECT_EQ(Log().draws.size(), before + 1);
    g::LogReplay replay(Log());
    return {replay.At(before), Log().draws.back().vertex_hash};
  }
  // The four vertices with those corners and colour, their coordinate words 0.
  uint64_t ExpectedHash(float x0, float y0, float x1, float y1, uint32_t colour) {
    constexpr uint32_t kCopy = kData + 0x800;
    const float x[4] = {x0 * kX, x1 * kX, x1 * kX, x0 * kX};
    const float y[4] = {y0 * kY, y0 * kY, y1 * kY, y1 * kY};
    for (uint32_t i = 0; i < 4; ++i) {
      PlantFloat(kCopy + 36 * i, x[i]);
      PlantFloat(kCopy + 36 * i + 4, y[i]);
      PlantFloat(kCopy + 36 * i + 8, 0.0f);
      PlantFloat(kCopy + 36 * i + 12, 1.0f);
      PlantU32(kCopy + 36 * i + 16, colour);
      for (uint32_t w = 20; w < 36; w += 4)
        PlantU32(kCopy + 36 * i + w, 0);
    }
    g::DrawIndexedFromMemory(device_, g::primitive::kTriangleList, 0, 4, 6, kScreen + 172,
                             g::index_format::k16Bit, kCopy, 36);
    return Log().draws.back().vertex_hash;
  }
};

TEST_F(TintedBarTest, TheBarBindsItsShaderBlendsAndEdgeConstantAndDoesNotPresent) {
  PlantU32(kStateCache + 0, 2);
  PlantU32(kStateCache + 4, 2);
  g::SetRenderState(device_, g::rs::kSourceBlend, 1);
  g::SetRenderState(device_, g::rs::kDestinationBlend, 1);
  g::SetRenderState(device_, g::rs::kColorWriteEnable0, 0);
  g::SetRenderState(device_, g::rs::kAlphaBlendEnable, 0);

  const Drawn drawn = DrawOne(100.0f, 600.0f, 300.0f, 630.0f, 0.5f);
  const g::BoundState& s = drawn.inputs.state;
  EXPECT_EQ(s.pixel_shader, kTintedShader);
  EXPECT_EQ(s.vertex_shader, kVertexShader);
  EXPECT_EQ(s.declaration, kDeclaration);
  EXPECT_EQ(s.render_states[g::rs::kSourceBlend / 4], 6u);
  EXPECT_EQ(s.render_states[g::rs::kDestinationBlend / 4], 7u);
  EXPECT_EQ(s.render_states[g::rs::kColorWriteEnable0 / 4], 15u);
  EXPECT_EQ(s.render_states[g::rs::kAlphaBlendEnable / 4], 1u);
  EXPECT_EQ(ReadU32(kStateCache + 0), 6u);
  EXPECT_EQ(ReadU32(kStateCache + 4), 7u);
  EXPECT_EQ(ReadU32(kStateCache + 68), kTintedShader);
  EXPECT_TRUE(Log().presents.empty());
  // The edge constant: where the last 16 pixels begin (300 - 16) and the length 16.
  const auto& constant = drawn.inputs.Constant(g::ShaderBank::kPixel, 0);
  EXPECT_EQ(constant[0], std::bit_cast<uint32_t>(284.0f));
  EXPECT_EQ(constant[1], std::bit_cast<uint32_t>(16.0f));
  EXPECT_EQ(constant[2], 0u);
  EXPECT_EQ(constant[3], 0u);
}

// The blend factors go through the render-state cache: a cache that already records 6 and 7
// leaves the device's factors as they are.
TEST_F(TintedBarTest, CachedBlendFactorsAreNotSetAgain) {
  PlantU32(kStateCache + 0, 6);
  PlantU32(kStateCache + 4, 7);
  g::SetRenderState(device_, g::rs::kSourceBlend, 2);
  g::SetRenderState(device_, g::rs::kDestinationBlend, 1);
  const Drawn drawn = DrawOne(0.0f, 0.0f, 64.0f, 64.0f, 1.0f);
  EXPECT_EQ(drawn.inputs.state.render_states[g::rs::kSourceBlend / 4], 2u);
  EXPECT_EQ(drawn.inputs.state.render_states[g::rs::kDestinationBlend / 4], 1u);
}

TEST_F(TintedBarTest, TheColourCarriesTheOpacityAndTheEdgeStaysInsideTheBar) {
  DrawLoadingScreenFrame(0);  // the index list in place for the copies
  struct Case {
    float x0, x1, alpha;
    uint32_t colour;
    float edge_start;
  };
  const Case cases[] = {
      {100.0f, 300.0f, 0.5f, 0x7FFFCC4C, 284.0f},  // 127.5 truncates to 127
      {100.0f, 110.0f, 1.0f, 0xFFFFCC4C, 100.0f},  // a bar shorter than the edge: its left
      {0.0f, 640.0f, 2.0f, 0xFEFFCC4C, 624.0f},    // 510: the low byte
      {0.0f, 640.0f, 0.0f, 0x00FFCC4C, 624.0f},
      {0.0f, 640.0f, std::numeric_limits<float>::quiet_NaN(), 0x00FFCC4C, 624.0f},
      {0.0f, 640.0f, -1.0f, 0x01FFCC4C, 624.0f},  // -255: its low byte 0x01
  };
  for (const Case& c : cases) {
    // The caller's frame lies below the stack pointer: zeroed, the coordinates the bar does not
    // write read as 0.
    const uint32_t sp = ctx().r1.u32;
    for (uint32_t a = sp - 1024; a < sp; a += 4)
      PlantU32(a, 0);
    const Drawn drawn = DrawOne(c.x0, 600.0f, c.x1, 630.0f, c.alpha);
    const auto& constant = drawn.inputs.Constant(g::ShaderBank::kPixel, 0);
    EXPECT_EQ(constant[0], std::bit_cast<uint32_t>(c.edge_start)) << c.x1;
    EXPECT_EQ(drawn.vertex_hash, ExpectedHash(c.x0, 600.0f, c.x1, 630.0f, c.colour))
        << std::hex << c.colour;
  }
}

}  // namespace
}  // namespace tavo::render::core::test
