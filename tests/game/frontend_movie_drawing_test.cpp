// Drawing a movie frame: the recorded clear, quad draw and present of a frame; the quad's
// vertices for movies of several sizes (full width, centred vertically); the plane textures of
// the current set on samplers 0 to 3 with linear filtering and clamp-to-edge addressing; the
// states, shaders and vertex constants of the draw; blending by the alpha plane and the opacity;
// no texture left bound after the draw and the viewport transform on again after the frame; the
// present after the kit reports the frame due, the wait bounded.
//   Device cell 0x829A45D0; back buffer word 0x82B82048 (render device globals +8); depth surface
//   word 0x82B82080 (frame surface globals +0); shader slots 0x82B90000 (plain, alpha, vertex);
//   vertex constants 0x82B907C0 (16 floats); player state 0x82B8F800 (movie handle +0); the
//   player's frame set 0x82B90400.
//   Frame set: set s at +32 s (plane sizes +0, textures +16: Y, cR, cB, A), the kit's
//   description at +64 (current set +84).
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/log_replay.h>
#include <vdkruntime/graphics/states.h>

#include "frontend/movie/movie_api.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace movie = tavo::frontend::movie;
namespace g = vdk::graphics;

constexpr uint32_t kDeviceCell = 0x829A45D0;
constexpr uint32_t kBackBufferWord = 0x82B82048;
constexpr uint32_t kDepthSurfaceWord = 0x82B82080;
constexpr uint32_t kPlainSlot = 0x82B90000;
constexpr uint32_t kAlphaSlot = 0x82B90004;
constexpr uint32_t kVertexSlot = 0x82B90008;
constexpr uint32_t kVertexConstants = 0x82B907C0;
constexpr uint32_t kPlayerMovie = 0x82B8F800;
constexpr uint32_t kPlayerFrames = 0x82B90400;
constexpr uint32_t kOne = 0x82005388;
constexpr uint32_t kZero = 0x82005390;
constexpr uint32_t kHalf = 0x820056A8;

constexpr uint32_t kPlainShader = 0x5A000010;
constexpr uint32_t kAlphaShader = 0x5A000020;
constexpr uint32_t kVertexShader = 0x5A000030;

constexpr uint32_t kWork = 0x30000000;
constexpr uint32_t kFrameSet = kWork;          // a frame set of the test's own
constexpr uint32_t kHandle = kWork + 0x400;    // a movie handle (width +0, height +4)
constexpr uint32_t kExpected = kWork + 0x800;  // the vertices a test expects

struct Vertex {
  float x, y, z, u, v;
};

class MovieDrawingTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Commit(kWork, 0x1000);
    device_ = CreateDevice();
    PlantU32(kDeviceCell, device_);
    EXPECT_EQ(g::GetBackBuffer(device_, 0, 0, kOut), 0u);
    back_buffer_ = ReadU32(kOut);
    depth_ = ReadU32(device_ + 11840);
    PlantU32(kBackBufferWord, back_buffer_);
    PlantU32(kDepthSurfaceWord, depth_);
    PlantFloat(kOne, 1.0f);
    PlantFloat(kZero, 0.0f);
    PlantFloat(kHalf, 0.5f);
    PlantU32(kPlainSlot, kPlainShader);
    PlantU32(kAlphaSlot, kAlphaShader);
    PlantU32(kVertexSlot, kVertexShader);
    for (uint32_t i = 0; i < 184; i += 4) {
      PlantU32(kFrameSet + i, 0);
      PlantU32(kPlayerFrames + i, 0);
    }
  }
  void TearDown() override {
    movie::SetMovieKit({});
    PlantU32(kDeviceCell, 0);
    PlantU32(kPlayerMovie, 0);
    GraphicsTest::TearDown();
  }

  // Textures on the planes of set `set` of the frame set at `at` (A only when asked) and the set
  // made current.
  void PlantSet(uint32_t set, bool alpha, uint32_t at = kFrameSet) {
    for (uint32_t p = 0; p < 4; ++p) {
      const uint32_t texture = p < 3 || alpha ? PlantTexture(64, 32, kArgb8Linear, 0x2000) : 0u;
      PlantU32(at + 32 * set + 16 + 4 * p, texture);
      textures_[p] = texture;
    }
    PlantU32(at + 84, set);
  }

  const g::FrameLog& Log() const { return *g::DeviceLog(device_); }

  // The hash the device gives the four vertices drawn from memory (the test's own draw, last).
  uint64_t HashOf(const Vertex (&quad)[4]) {
    for (uint32_t i = 0; i < 4; ++i) {
      const float words[5] = {quad[i].x, quad[i].y, quad[i].z, quad[i].u, quad[i].v};
      for (uint32_t k = 0; k < 5; ++k)
        PlantFloat(kExpected + 20 * i + 4 * k, words[k]);
    }
    g::DrawVerticesFromMemory(device_, g::primitive::kTriangleStrip, 4, kExpected, 20);
    return Log().draws.back().vertex_hash;
  }

  void DrawQuad(float opacity) {
    movie::DrawMovieQuad(vdk::GuestPtr<movie::MovieFrameSet>(kFrameSet), 64, 32, 10.0f, 20.0f, 2.0f,
                         3.0f, opacity);
  }

  uint32_t device_ = 0;
  uint32_t back_buffer_ = 0;
  uint32_t depth_ = 0;
  uint32_t textures_[4] = {};
};

TEST_F(MovieDrawingTest, AFrameIsClearedDrawnAsOneQuadAndPresented) {
  PlantSet(1, true, kPlayerFrames);
  PlantU32(kHandle, 1280);
  PlantU32(kHandle + 4, 720);
  PlantU32(kPlayerMovie, kHandle);
  const uint32_t frames_before = ReadU32(device_ + graphics_record::kFrameCounter);
  movie::DrawMovieFrame();

  using K = g::CommandKind;
  ASSERT_EQ(Log().order.size(), 3u);
  EXPECT_EQ(Log().order[0].kind, K::kClear);
  EXPECT_EQ(Log().order[1].kind, K::kDraw);
  EXPECT_EQ(Log().order[2].kind, K::kPresent);
  const g::RecordedClear& clear = Log().clears[0];
  EXPECT_TRUE(clear.rects.empty());
  EXPECT_EQ(clear.flags, 0xFu);
  EXPECT_EQ(clear.color, 0u);
  EXPECT_EQ(clear.depth, 1.0f);
  EXPECT_EQ(clear.stencil, 0u);
  EXPECT_EQ(clear.render_targets[0], back_buffer_);
  EXPECT_EQ(clear.depth_stencil, depth_);
  EXPECT_EQ(ReadU32(device_ + graphics_record::kFrameCounter), frames_before + 1);

  const g::RecordedDraw draw = Log().draws[0];
  EXPECT_EQ(draw.kind, g::DrawKind::kVerticesFromMemory);
  EXPECT_EQ(draw.primitive, 6u);
  EXPECT_EQ(draw.count, 4u);
  EXPECT_EQ(draw.vertex_bytes, 80u);
  // The player's frame set, its current set's four planes, drawn fully opaque.
  g::LogReplay replay(Log());
  const g::DrawInputs& in = replay.At(0);
  for (uint32_t s = 0; s < 4; ++s)
    EXPECT_EQ(in.state.textures[s], textures_[s]) << s;
  EXPECT_EQ(in.state.pixel_shader, kAlphaShader);
  EXPECT_EQ(in.Constant(g::ShaderBank::kVertex, 3)[3], std::bit_cast<uint32_t>(1.0f));
  // A 1280 x 720 movie: scale 1, at (0, 0), covering the target.
  EXPECT_EQ(draw.vertex_hash,
            HashOf({{0, 0, 0, 0, 1}, {1280, 0, 0, 1, 1}, {0, 720, 0, 0, 0}, {1280, 720, 0, 1, 0}}));
  // The viewport transform is on again after the frame.
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kViewportEnable), 1u);
}

TEST_F(MovieDrawingTest, TheMovieFillsTheTargetWidthCentredVertically) {
  struct Case {
    uint32_t width, height;
    float top, bottom;  // y of the quad's first and last rows
  };
  const Case cases[] = {
      {1280, 720, 0, 720},   // scale 1, no bands
      {1280, 544, 88, 632},  // equal bands of 88 above and below
      {1280, 536, 92, 628},  // of 92
      {640, 360, 0, 720},    // scale 2
      {1920, 1080, 0, 720},  // scale 2/3
  };
  PlantSet(0, false, kPlayerFrames);
  PlantU32(kPlayerMovie, kHandle);
  for (const Case& c : cases) {
    PlantU32(kHandle, c.width);
    PlantU32(kHandle + 4, c.height);
    g::DeviceLog(device_)->Clear();
    movie::DrawMovieFrame();
    ASSERT_EQ(Log().draws.size(), 1u) << c.width << "x" << c.height;
    const uint64_t drawn = Log().draws[0].vertex_hash;
    EXPECT_EQ(drawn, HashOf({{0, c.top, 0, 0, 1},
                             {1280, c.top, 0, 1, 1},
                             {0, c.bottom, 0, 0, 0},
                             {1280, c.bottom, 0, 1, 0}}))
        << c.width << "x" << c.height;
  }
}

TEST_F(MovieDrawingTest, TheFrameIsPresentedOnceTheKitReportsItDue) {
  struct Case {
    uint32_t not_due;  // answers of "not yet due" before the frame is due
    uint32_t asked;    // times the kit is asked
  };
  const Case cases[] = {
      {0, 1}, {3, 4}, {5000, 1000},  // never due within the bound: presented after 1,000 rounds
  };
  PlantSet(0, false, kPlayerFrames);
  PlantU32(kHandle, 1280);
  PlantU32(kHandle + 4, 720);
  PlantU32(kPlayerMovie, kHandle);
  for (const Case& c : cases) {
    uint32_t asked = 0;
    bool drawn_first = true;
    movie::MovieKit kit;
    kit.frame_not_due = [&](uint32_t handle) {
      EXPECT_EQ(handle, kHandle);
      // Asked after the quad was drawn and before the present.
      drawn_first = drawn_first && Log().draws.size() == 1 && Log().presents.empty();
      return asked++ < c.not_due ? 1u : 0u;
    };
    movie::SetMovieKit(kit);
    g::DeviceLog(device_)->Clear();
    movie::DrawMovieFrame();
    EXPECT_EQ(asked, c.asked) << c.not_due;
    EXPECT_TRUE(drawn_first) << c.not_due;
    EXPECT_EQ(Log().presents.size(), 1u) << c.not_due;
  }
}

TEST_F(MovieDrawingTest, WithoutAnOpenMovieNothingIsDrawnOrPresented) {
  PlantU32(kPlayerMovie, 0);
  movie::DrawMovieFrame();
  EXPECT_TRUE(Log().order.empty());
}

TEST_F(MovieDrawingTest, TheCurrentSetsPlanesAreSampledThroughTheMovieShaders) {
  PlantSet(1, false);
  DrawQuad(1.0f);
  ASSERT_EQ(Log().draws.size(), 1u);
  g::LogReplay replay(Log());
  const g::DrawInputs& in = replay.At(0);
  for (uint32_t s = 0; s < 3; ++s)
    EXPECT_EQ(in.state.textures[s], textures_[s]) << s;
  EXPECT_EQ(in.state.textures[3], 0u);
  for (uint32_t s = 0; s < 4; ++s) {
    const uint32_t word3 = in.state.fetch[s][3];
    EXPECT_EQ((word3 >> 19) & 3, 1u) << s;  // linear magnification
    EXPECT_EQ((word3 >> 21) & 3, 1u) << s;  // linear minification
    const uint32_t word0 = in.state.fetch[s][0];
    EXPECT_EQ((word0 >> 10) & 7, 2u) << s;  // clamp to edge in u
    EXPECT_EQ((word0 >> 13) & 7, 2u) << s;  // v
    EXPECT_EQ((word0 >> 16) & 7, 2u) << s;  // w
  }
  EXPECT_EQ(in.state.render_states[g::rs::kDepthEnable / 4], 0u);
  EXPECT_EQ(in.state.render_states[g::rs::kDepthWriteEnable / 4], 0u);
  EXPECT_EQ(in.state.render_states[g::rs::kCullMode / 4], 0u);
  EXPECT_EQ(in.state.render_states[g::rs::kViewportEnable / 4], 0u);
  EXPECT_EQ(in.state.vertex_format, 0x102u);
  EXPECT_EQ(in.state.vertex_shader, kVertexShader);
  EXPECT_EQ(in.state.pixel_shader, kPlainShader);

  // The quad at (10, 20), 64 x 32 scaled by 2 and 3.
  EXPECT_EQ(
      Log().draws[0].vertex_hash,
      HashOf({{10, 20, 0, 0, 1}, {138, 20, 0, 1, 1}, {10, 116, 0, 0, 0}, {138, 116, 0, 1, 0}}));
}

TEST_F(MovieDrawingTest, TheVertexConstantsCarryTheOpacityInC3W) {
  PlantSet(0, false);
  DrawQuad(0.25f);
  g::LogReplay replay(Log());
  const g::DrawInputs& in = replay.At(0);
  // Pixels of the 1280 x 720 target, y upwards, to clip space.
  const float rows[4][4] = {
      {2.0f / 1280, 0, 0, -1}, {0, 2.0f / 720, 0, -1}, {0, 0, 1, 0}, {0, 0, 0, 0.25f}};
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(in.Constant(g::ShaderBank::kVertex, r)[i], std::bit_cast<uint32_t>(rows[r][i]))
          << "c" << r << "[" << i << "]";
    }
  EXPECT_EQ(ReadU32(kVertexConstants + 60), std::bit_cast<uint32_t>(0.25f));
}

TEST_F(MovieDrawingTest, BlendingFollowsTheAlphaPlaneAndTheOpacity) {
  struct Case {
    bool alpha;
    float opacity;
    bool blended;
    uint32_t pixel_shader;
  };
  const Case cases[] = {
      {false, 1.0f, false, kPlainShader},  // at the threshold: opaque
      {false, 0.5f, false, kPlainShader}, {false, 1.5f, true, kPlainShader},  // above the threshold
      {true, 1.0f, true, kAlphaShader},  // an alpha plane is always blended
      {true, 0.5f, true, kAlphaShader},
  };
  for (const Case& c : cases) {
    PlantSet(0, c.alpha);
    g::SetRenderState(device_, g::rs::kSourceBlend, 1);
    g::SetRenderState(device_, g::rs::kDestinationBlend, 1);
    g::DeviceLog(device_)->Clear();
    DrawQuad(c.opacity);
    ASSERT_EQ(Log().draws.size(), 1u);
    g::LogReplay replay(Log());
    const g::BoundState& s = replay.At(0).state;
    const auto what = ::testing::Message() << c.alpha << " " << c.opacity;
    EXPECT_EQ(s.pixel_shader, c.pixel_shader) << what;
    EXPECT_EQ(s.textures[3], c.alpha ? textures_[3] : 0u) << what;
    EXPECT_EQ(s.render_states[g::rs::kAlphaBlendEnable / 4], c.blended ? 1u : 0u) << what;
    if (c.blended) {
      EXPECT_EQ(s.render_states[g::rs::kSourceBlend / 4], 6u) << what;
      EXPECT_EQ(s.render_states[g::rs::kDestinationBlend / 4], 7u) << what;
    }
    for (uint32_t sampler = 0; sampler < 4; ++sampler)
      EXPECT_EQ(g::GetTexture(device_, sampler), 0u) << what << " sampler " << sampler;
  }
}

TEST_F(MovieDrawingTest, ACurrentSetPastTheRecordsTwoDrawsNothing) {
  PlantSet(0, true);
  PlantU32(kFrameSet + 84, 2);
  DrawQuad(1.0f);
  EXPECT_TRUE(Log().draws.empty());
  for (uint32_t sampler = 0; sampler < 4; ++sampler)
    EXPECT_EQ(g::GetTexture(device_, sampler), 0u) << sampler;
}

}  // namespace
