// Recorded frames: clears, draws, resolves and presents in the log, the tile memory read back
// through resolves, and the bounds every recorded range keeps.
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/pointer.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/draw_hashes.h>
#include <vdkruntime/graphics/log_replay.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/graphics/tile_memory.h>

#include "runtime/graphics_fixture.h"

namespace g = vdk::graphics;

namespace {

using graphics_record::kFrameCounter;
constexpr uint32_t kVertices = 0x38008000;
constexpr uint32_t kIndices = 0x38009000;
constexpr uint32_t kRects = 0x3800A000;

class FrameTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    device_ = CreateDevice();
    // A 64 x 32 linear ARGB texture: rows of 64 pixels are 256 bytes (32-block multiples).
    texture_ = PlantTexture(64, 32, kArgb8Linear, 64 * 32 * 4);
  }

  uint32_t Pixel(uint32_t x, uint32_t y) const { return ReadU32(TextureData(0) + y * 256 + x * 4); }

  uint32_t ResolveToTexture(uint32_t flags, uint32_t rect = 0, uint32_t point = 0) {
    return g::Resolve(device_, flags, rect, texture_, point, 0, 0, 0, 1.0f, 0, 0);
  }

  void PlantRect(uint32_t at, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    PlantU32(at, static_cast<uint32_t>(x1));
    PlantU32(at + 4, static_cast<uint32_t>(y1));
    PlantU32(at + 8, static_cast<uint32_t>(x2));
    PlantU32(at + 12, static_cast<uint32_t>(y2));
  }

  const g::FrameLog& Log() const { return *g::DeviceLog(device_); }

  // A vertex buffer over kVertices bound to stream 0 (16-byte vertices); its address.
  uint32_t BindVertexStream() {
    const uint32_t buffer = PlantBuffer(5, kVertices, 256);
    g::SetStreamSource(device_, 0, buffer, 0, 16, 1);
    return buffer;
  }

  uint32_t device_ = 0;
  uint32_t texture_ = 0;
};

TEST_F(FrameTest, AFrameOfClearsFiftyDrawsAResolveAndAPresentMatchesTheLog) {
  for (uint32_t i = 0; i < 64; ++i)
    PlantU32(kVertices + 4 * i, 0x01010101 * i);
  const uint32_t buffer = PlantBuffer(5, kVertices, 256);
  ASSERT_EQ(g::Clear(device_, 0, 0, 0x3F, 0xFF102030, 1.0f, 0, 0), 0u);
  g::SetStreamSource(device_, 0, buffer, 0, 16, 1);
  for (uint32_t i = 0; i < 50; ++i) {
    for (uint32_t k = 0; k < 16; ++k)
      PlantFloat(kData + 4 * k, static_cast<float>(i));
    g::SetVertexShaderConstantF(device_, 0, kData, 4);
    if (i % 10 == 0) g::SetRenderState(device_, 56, (i / 10) % 2);
    if (i == 25) PlantU32(kVertices + 8, 0xFFFFFFFF);  // the game rewrites a vertex in place
    g::DrawVertices(device_, 4, 0, 3);
  }
  ASSERT_EQ(ResolveToTexture(0), 0u);
  ASSERT_EQ(g::Present(device_), 0u);

  const g::FrameLog& log = Log();
  std::vector<g::Command> order{{g::CommandKind::kClear, 0}};
  for (uint32_t i = 0; i < 50; ++i)
    order.push_back({g::CommandKind::kDraw, i});
  order.push_back({g::CommandKind::kResolve, 0});
  order.push_back({g::CommandKind::kPresent, 0});
  EXPECT_EQ(log.order, order);
  // The first draw gives the base state; alpha blending changes one word at draws 10 and 30 and
  // changes it back at 20 and 40.
  ASSERT_EQ(log.draws.size(), 50u);
  EXPECT_EQ(log.state_changes.size(), 4u);
  for (uint32_t i = 0; i < 50; ++i) {
    const g::RecordedDraw& draw = log.draws[i];
    EXPECT_EQ(draw.state_end, i / 10) << i;
    // The first draw's constants are all 0.0 as the bring-up left them (the log's base); each
    // later draw's c0..c3 changed, one run of four registers.
    EXPECT_EQ(draw.uploads_end, i) << i;
    EXPECT_EQ(draw.primitive, 4u);
    EXPECT_EQ(draw.count, 3u);
    EXPECT_EQ(draw.vertex_bytes, 48u);
    EXPECT_EQ(draw.vertex_hash, log.draws[i < 25 ? 0 : 25].vertex_hash) << i;
  }
  EXPECT_NE(log.draws[0].vertex_hash, log.draws[25].vertex_hash);
  ASSERT_EQ(log.uploads.size(), 49u);
  EXPECT_EQ(log.uploads[6], (g::ConstantUpload{g::ShaderBank::kVertex, 0, 4, 6 * 16}));
  g::LogReplay replay(log);
  for (const uint32_t i : {0u, 9u, 10u, 19u, 20u, 30u, 40u})
    EXPECT_EQ(replay.At(i).state.render_states[56 / 4], (i / 10) % 2) << i;
  const g::DrawInputs& seventh = replay.At(7);
  EXPECT_EQ(seventh.Constant(g::ShaderBank::kVertex, 0)[0], 0x40E00000u);  // c0.x = 7.0
  EXPECT_EQ(seventh.Constant(g::ShaderBank::kVertex, 3)[3], 0x40E00000u);  // c3.w = 7.0
  EXPECT_EQ(seventh.Constant(g::ShaderBank::kVertex, 4)[0], 0u);
  EXPECT_EQ(replay.At(0).Constant(g::ShaderBank::kVertex, 0)[0], 0u);  // back: replayed anew
  ASSERT_EQ(log.clears.size(), 1u);
  EXPECT_EQ(log.clears[0].flags, 0x3Fu);
  EXPECT_EQ(log.clears[0].color, 0xFF102030u);
  EXPECT_TRUE(log.clears[0].rects.empty());
  ASSERT_EQ(log.resolves.size(), 1u);
  EXPECT_EQ(log.resolves[0].destination, texture_);
  ASSERT_EQ(log.presents.size(), 1u);
  EXPECT_EQ(log.presents[0].frame, 1u);
  EXPECT_EQ(ReadU32(device_ + kFrameCounter), 1u);
  // The resolve read the cleared colour back into every pixel of the texture.
  for (const auto& [x, y] : {std::pair{0u, 0u}, {63u, 0u}, {0u, 31u}, {63u, 31u}})
    EXPECT_EQ(Pixel(x, y), 0xFF102030u) << x << "," << y;
}

TEST_F(FrameTest, ClearRectanglesAndTheViewportBoundTheFilledPixels) {
  ASSERT_EQ(g::Clear(device_, 0, 0, 1, 0xFF000000, 1.0f, 0, 0), 0u);
  PlantRect(kRects, 10, 4, 20, 8);
  PlantRect(kRects + 16, -5, 30, 3, 99);  // clipped to the surface
  ASSERT_EQ(g::Clear(device_, 2, kRects, 1, 0xFF00FF00, 1.0f, 0, 0), 0u);
  ASSERT_EQ(ResolveToTexture(0), 0u);
  struct Case {
    uint32_t x, y, color;
  };
  const Case cases[] = {{10, 4, 0xFF00FF00}, {19, 7, 0xFF00FF00}, {20, 7, 0xFF000000},
                        {10, 8, 0xFF000000}, {9, 4, 0xFF000000},  {0, 30, 0xFF00FF00},
                        {2, 31, 0xFF00FF00}, {3, 31, 0xFF000000}};
  for (const Case& c : cases)
    EXPECT_EQ(Pixel(c.x, c.y), c.color) << c.x << "," << c.y;
  EXPECT_EQ(Log().clears[1].rects.size(), 2u);
  EXPECT_EQ(Log().clears[1].rects[1], (g::ClearRect{-5, 30, 3, 99}));
  // Without rectangles a clear fills the viewport only.
  PlantViewport(kData, 40, 16, 8, 2, 0.0f, 1.0f);
  g::SetViewport(device_, kData);
  ASSERT_EQ(g::Clear(device_, 0, 0, 1, 0xFFFFFFFF, 1.0f, 0, 0), 0u);
  ASSERT_EQ(ResolveToTexture(0), 0u);
  EXPECT_EQ(Pixel(40, 16), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(47, 17), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(48, 17), 0xFF000000u);
  EXPECT_EQ(Pixel(40, 18), 0xFF000000u);
  // Rectangles are bounded: too many, or a count without an array, are refused.
  EXPECT_EQ(g::Clear(device_, 1025, kRects, 1, 0, 1.0f, 0, 0), g::status::kInvalidCall);
  EXPECT_EQ(g::Clear(device_, 1, 0, 1, 0, 1.0f, 0, 0), g::status::kInvalidCall);
  EXPECT_EQ(Log().clears.size(), 3u);
}

TEST_F(FrameTest, DepthAndStencilClearsKeepTheOtherPart) {
  struct Step {
    uint32_t flags;
    float depth;
    uint32_t stencil;
    uint32_t pixel;  // depth in the top 24 bits, stencil in the low 8
  };
  const Step steps[] = {
      {0x30, 1.0f, 0x5A, 0xFFFFFF5A},  {0x10, 0.5f, 0x00, 0x8000005A},
      {0x20, 0.0f, 0x111, 0x80000011}, {0x30, 0.0f, 0, 0x00000000},
      {0x10, 2.0f, 0, 0xFFFFFF00},  // depth clamped to 1
  };
  for (const Step& step : steps) {
    ASSERT_EQ(g::Clear(device_, 0, 0, step.flags, 0, step.depth, step.stencil, 0), 0u);
    ASSERT_EQ(ResolveToTexture(4), 0u);  // the depth-stencil surface
    EXPECT_EQ(Pixel(5, 5), step.pixel) << step.flags << " " << step.depth;
  }
}

TEST_F(FrameTest, ResolveTakesTheSourceRectangleToTheDestinationPointAndClearsAfter) {
  ASSERT_EQ(g::Clear(device_, 0, 0, 1, 0xFF0000FF, 1.0f, 0, 0), 0u);
  PlantRect(kRects, 10, 10, 30, 20);
  PlantU32(kRects + 16, 5);
  PlantU32(kRects + 20, 6);
  // Clear colour red after the copy (floats r, g, b, a).
  PlantFloat(kData + 0, 1.0f);
  PlantFloat(kData + 4, 0.0f);
  PlantFloat(kData + 8, 0.0f);
  PlantFloat(kData + 12, 1.0f);
  ASSERT_EQ(g::Resolve(device_, 0x100, kRects, texture_, kRects + 16, 0, 0, kData, 1.0f, 0, 0), 0u);
  EXPECT_EQ(Pixel(5, 6), 0xFF0000FFu);
  EXPECT_EQ(Pixel(24, 15), 0xFF0000FFu);
  EXPECT_EQ(Pixel(25, 15), 0u);  // outside the copied 20 x 10
  EXPECT_EQ(Pixel(4, 6), 0u);
  EXPECT_EQ(Pixel(5, 16), 0u);
  EXPECT_EQ(Log().resolves[0].rect, (g::ClearRect{10, 10, 30, 20}));
  EXPECT_EQ(Log().resolves[0].dest_x, 5u);
  // The source rectangle was cleared to red; the rest keeps blue.
  ASSERT_EQ(ResolveToTexture(0), 0u);
  EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(Pixel(29, 19), 0xFFFF0000u);
  EXPECT_EQ(Pixel(30, 19), 0xFF0000FFu);
  // A destination point past the texture copies nothing and writes nowhere.
  PlantU32(kRects + 16, 64);
  PlantU32(kRects + 20, 0);
  ASSERT_EQ(g::Resolve(device_, 0, 0, texture_, kRects + 16, 0, 0, 0, 1.0f, 0, 0), 0u);
}

TEST_F(FrameTest, ResolvesOfNoUsableDestinationAreRefusedAndWriteNothing) {
  ASSERT_EQ(g::Clear(device_, 0, 0, 1, 0xFFFFFFFF, 1.0f, 0, 0), 0u);
  const uint32_t buffer = PlantBuffer(5, kVertices, 256);
  const uint32_t dxt = PlantTexture(64, 32, 0x1A200052, 0x1000);
  struct Case {
    const char* what;
    uint32_t flags, destination, level, slice;
  };
  const Case cases[] = {
      {"a vertex buffer", 0, buffer, 0, 0},
      {"a level the texture lacks", 0, texture_, 1, 0},
      {"a slice of a flat texture", 0, texture_, 0, 1},
      {"a compressed texture", 0, dxt, 0, 0},
      {"no source (target 3 unbound)", 3, texture_, 0, 0},
      {"no source (source 5)", 5, texture_, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(g::Resolve(device_, c.flags, 0, c.destination, 0, c.level, c.slice, 0, 1.0f, 0, 0),
              g::status::kInvalidCall)
        << c.what;
  }
  for (uint32_t offset = 0; offset < 64 * 32 * 4; offset += 4)
    ASSERT_EQ(ReadU32(TextureData(0) + offset), 0u) << offset;
  EXPECT_TRUE(Log().resolves.empty());
}

TEST_F(FrameTest, ResolvesIntoATextureTheLayerCreatedLandInItsLevelMemory) {
  // A 256 x 64 tiled ARGB texture of two levels, and a 16-bit one.
  const uint32_t tiled = g::CreateTexture(256, 64, 1, 2, 0, kArgb8, 0, 3);
  const uint32_t rgb565 = g::CreateTexture(64, 32, 1, 1, 0, 0x28280144, 0, 3);
  ASSERT_NE(tiled, 0u);
  ASSERT_NE(rgb565, 0u);
  ASSERT_EQ(g::Clear(device_, 0, 0, 1, 0xFF8040C0, 1.0f, 0, 0), 0u);
  for (const uint32_t level : {0u, 1u}) {
    ASSERT_EQ(g::Resolve(device_, 0, 0, tiled, 0, level, 0, 0, 1.0f, 0, 0), 0u);
    const uint32_t base = g::LevelAddress(tiled, level);
    const std::optional<g::TextureLayout> layout = g::LayoutOf(tiled);
    ASSERT_TRUE(layout);
    const g::LevelLayout& target = layout->level[level];
    for (const auto& [x, y] : {std::pair{0u, 0u}, {target.width - 1, target.height - 1}})
      EXPECT_EQ(ReadU32(base + g::BlockOffset(*layout, level, x, y)), 0xFF8040C0u) << level;
  }
  ASSERT_EQ(g::Resolve(device_, 0, 0, rgb565, 0, 0, 0, 0, 1.0f, 0, 0), 0u);
  // 0xFF8040C0 as 5-6-5: red 0x80 >> 3, green 0x40 >> 2, blue 0xC0 >> 3.
  EXPECT_EQ(ReadU16(g::LevelAddress(rgb565, 0)), (0x10 << 11) | (0x10 << 5) | 0x18);
  g::Release(tiled);
  g::Release(rgb565);
}

struct SinkCapture {
  uint32_t width = 0, height = 0, frame = 0, first = 0, last = 0;
  int calls = 0;
};

TEST_F(FrameTest, PresentCountsTheFrameAndHandsTheBackBufferToTheSink) {
  SinkCapture capture;
  g::SetFrameSink(
      [](const g::PresentedFrame& frame, void* user) {
        auto& c = *static_cast<SinkCapture*>(user);
        c = {frame.width,
             frame.height,
             frame.frame,
             frame.pixels[0],
             frame.pixels[frame.width * frame.height - 1],
             c.calls + 1};
      },
      &capture);
  ASSERT_EQ(g::Clear(device_, 0, 0, 1, 0xFF336699, 1.0f, 0, 0), 0u);
  ASSERT_EQ(g::Present(device_), 0u);
  ASSERT_EQ(g::Present(device_), 0u);
  g::SetFrameSink(nullptr, nullptr);
  EXPECT_EQ(capture.calls, 2);
  EXPECT_EQ(capture.width, 1280u);
  EXPECT_EQ(capture.height, 720u);
  EXPECT_EQ(capture.frame, 2u);
  EXPECT_EQ(capture.first, 0xFF336699u);
  EXPECT_EQ(capture.last, 0xFF336699u);
  EXPECT_EQ(ReadU32(device_ + kFrameCounter), 2u);
  EXPECT_NE(Log().presents[1].pixels_hash, 0u);
  EXPECT_EQ(Log().presents[0].pixels_hash, Log().presents[1].pixels_hash);
}

TEST_F(FrameTest, DrawsReadOnlyTheirBuffersRanges) {
  for (uint32_t i = 0; i < 64; ++i)
    PlantU32(kVertices + 4 * i, i);
  const uint32_t small = PlantBuffer(5, kVertices, 40);
  const uint32_t large = PlantBuffer(5, kVertices, 256);
  // Indices 2, 5, 3 (16-bit) and 2, 5 (32-bit).
  PlantU16(kIndices + 0, 2);
  PlantU16(kIndices + 2, 5);
  PlantU16(kIndices + 4, 3);
  PlantU32(kIndices + 8, 2);
  PlantU32(kIndices + 12, 5);
  const uint32_t indices16 = PlantBuffer(6, kIndices, 6, 1);
  const uint32_t indices32 = PlantBuffer(6, kIndices + 8, 8, 2);
  struct Case {
    const char* what;
    uint32_t stream, indices;
    bool indexed;
    int32_t base;
    uint32_t start, count, vertex_bytes, index_bytes;
  };
  const Case cases[] = {
      {"vertices within the buffer", large, 0, false, 0, 1, 3, 48, 0},
      {"vertices clipped at its end", small, 0, false, 0, 1, 3, 24, 0},
      {"vertices past its end", small, 0, false, 0, 9, 3, 0, 0},
      {"indices 2..5 from base 1: vertices 3..6", large, indices16, true, 1, 0, 3, 64, 6},
      {"indices clipped to the buffer", large, indices16, true, 0, 2, 4, 16, 2},
      {"negative base vertex", large, indices16, true, -2, 0, 3, 64, 6},
      {"32-bit indices", large, indices32, true, 0, 0, 2, 64, 8},
      {"a base vertex far past the buffer", large, indices16, true, 0x7FFFFFFF, 0, 3, 0, 6},
      {"a base vertex far before it", large, indices16, true, -0x7FFFFFFF, 0, 3, 0, 6},
  };
  for (const Case& c : cases) {
    g::SetStreamSource(device_, 0, c.stream, 0, 16, 1);
    g::SetIndices(device_, c.indices);
    if (c.indexed)
      g::DrawIndexedVertices(device_, 4, c.base, c.start, c.count);
    else
      g::DrawVertices(device_, 4, c.start, c.count);
    const g::RecordedDraw& draw = Log().draws.back();
    EXPECT_EQ(draw.vertex_bytes, c.vertex_bytes) << c.what;
    EXPECT_EQ(draw.index_bytes, c.index_bytes) << c.what;
    EXPECT_EQ(draw.vertex_hash == 0, c.vertex_bytes == 0) << c.what;
  }
  EXPECT_EQ(Log().draws.size(), std::size(cases));
  // Strides and indices at their largest keep every range inside its buffer.
  PlantU32(kIndices + 8, 0xFFFFFFFF);
  g::SetStreamSource(device_, 0, large, 0xFFFFFFFF, 0xFFFFFFFF, 1);
  g::SetIndices(device_, indices32);
  g::DrawIndexedVertices(device_, 4, 0x7FFFFFFF, 0, 2);
  g::DrawVertices(device_, 4, 0xFFFFFFFF, 0xFFFFFFFF);
  EXPECT_EQ(Log().draws[std::size(cases)].vertex_bytes, 0u);
  EXPECT_EQ(Log().draws[std::size(cases) + 1].vertex_bytes, 0u);
}

// A draw's hash tells its bytes apart: the same bytes at another (unaligned) address hash alike,
// any one byte changed or one byte more changes the hash, at every length around the hash's
// blocks (16 bytes) and steps (128 bytes).
TEST_F(FrameTest, DrawHashesTellEveryByteAndTheLengthApart) {
  constexpr uint32_t kCopy = kVertices + 0x801;
  const uint32_t sizes[] = {1,  2,  3,  4,  5,  7,   8,   9,   15,  16,
                            17, 31, 32, 33, 72, 127, 128, 129, 200, 768};
  const auto hash_of = [&](uint32_t address, uint32_t size) {
    g::DrawVerticesFromMemory(device_, 6, size, address, 1);
    return Log().draws.back().vertex_hash;
  };
  for (const uint32_t size : sizes) {
    for (uint32_t i = 0; i < size + 1; ++i) {
      const auto byte = static_cast<uint8_t>(i < size ? 0x5A ^ (i * 37) : 0);
      vdk::guest::At<uint8_t>(kVertices + i) = byte;
      vdk::guest::At<uint8_t>(kCopy + i) = byte;
    }
    const uint64_t hash = hash_of(kVertices, size);
    EXPECT_EQ(hash_of(kCopy, size), hash) << size;
    EXPECT_NE(hash_of(kVertices, size + 1), hash) << size;  // a zero byte more
    for (const uint32_t at : {0u, size / 2, size - 1}) {
      vdk::guest::At<uint8_t>(kCopy + at) ^= 0x01;
      EXPECT_NE(hash_of(kCopy, size), hash) << size << " at " << at;
      vdk::guest::At<uint8_t>(kCopy + at) ^= 0x01;
    }
  }
}

// A stream unbound again (no buffer, or no stride) adds nothing to what a draw reads.
TEST_F(FrameTest, DrawsReadOnlyTheStreamsStillBound) {
  const uint32_t first = PlantBuffer(5, kVertices, 256);
  const uint32_t second = PlantBuffer(5, kVertices + 0x100, 256);
  g::SetStreamSource(device_, 0, first, 0, 16, 1);
  g::SetStreamSource(device_, 3, second, 0, 8, 1);
  g::DrawVertices(device_, 4, 0, 3);
  EXPECT_EQ(Log().draws.back().vertex_bytes, 48u + 24u);
  g::SetStreamSource(device_, 3, 0, 0, 8, 1);
  g::DrawVertices(device_, 4, 0, 3);
  EXPECT_EQ(Log().draws.back().vertex_bytes, 48u);
  g::SetStreamSource(device_, 3, second, 0, 8, 1);
  g::SetStreamSource(device_, 0, first, 0, 0, 1);
  g::DrawVertices(device_, 4, 0, 3);
  EXPECT_EQ(Log().draws.back().vertex_bytes, 24u);
}

// The hashes of host bytes (draw_hashes.h) are the ones a draw records: the index bytes it reads,
// and each bound stream's vertex bytes (from its offset) combined in stream order.
TEST_F(FrameTest, HostByteHashesAreTheRecordedDrawHashes) {
  for (uint32_t i = 0; i < 0x200; ++i) PlantU8(kVertices + i, static_cast<uint8_t>(i * 13 + 1));
  const uint16_t indices[] = {2, 0, 1, 3, 1, 2};
  for (uint32_t i = 0; i < 6; ++i) PlantU16(kIndices + 2 * i, indices[i]);
  const uint32_t first = PlantBuffer(5, kVertices, 256);
  const uint32_t second = PlantBuffer(5, kVertices + 0x100, 256);
  const uint32_t index_buffer = PlantBuffer(6, kIndices, 12, 1);
  g::SetStreamSource(device_, 0, first, 16, 32, 1);
  g::SetStreamSource(device_, 2, second, 0, 8, 1);
  g::SetIndices(device_, index_buffer);
  g::DrawIndexedVertices(device_, 4, 0, 0, 6);
  const g::RecordedDraw& draw = Log().draws.back();
  // Vertices 0..3: 128 bytes of stream 0 from its offset 16, 32 bytes of stream 2.
  const std::vector<uint8_t> a = ReadBytes(kVertices + 16, 128);
  const std::vector<uint8_t> b = ReadBytes(kVertices + 0x100, 32);
  const std::vector<uint8_t> c = ReadBytes(kIndices, 12);
  const uint64_t streams[2] = {g::HashDrawBytes(a.data(), 128), g::HashDrawBytes(b.data(), 32)};
  EXPECT_EQ(draw.vertex_bytes, 160u);
  EXPECT_EQ(draw.vertex_hash, g::CombineStreamHashes(streams, 2));
  EXPECT_EQ(draw.index_hash, g::HashDrawBytes(c.data(), 12));
  EXPECT_NE(g::CombineStreamHashes(streams, 1), draw.vertex_hash);
  EXPECT_EQ(g::HashDrawBytes(a.data(), 0), 0u);
}

// The vertex range of an indexed draw runs from its smallest index to its largest, wherever in
// the run they are (whole registers of eight 16-bit or four 32-bit indices, then the rest).
TEST_F(FrameTest, IndexedDrawsReadFromTheirSmallestToTheirLargestIndex) {
  const uint32_t vertices = PlantBuffer(5, kVertices, 256);  // 16 vertices of 16 bytes
  const uint16_t short_indices[] = {7, 9, 4, 12, 8, 6, 10, 5, 2, 9, 9, 9, 14, 9, 9, 3};
  const uint32_t long_indices[] = {5, 8, 1, 9, 3, 12};
  for (uint32_t i = 0; i < std::size(short_indices); ++i)
    PlantU16(kIndices + 0x100 + 2 * i, short_indices[i]);
  for (uint32_t i = 0; i < std::size(long_indices); ++i)
    PlantU32(kIndices + 0x200 + 4 * i, long_indices[i]);
  const uint32_t indices16 = PlantBuffer(6, kIndices + 0x100, 32, 1);
  const uint32_t indices32 = PlantBuffer(6, kIndices + 0x200, 24, 2);
  struct Case {
    const char* what;
    uint32_t indices, start, count, vertex_bytes;
  };
  const Case cases[] = {
      {"one register of 16-bit indices: 4..12", indices16, 0, 8, 9 * 16},
      {"a register and three more: 2..12", indices16, 0, 11, 11 * 16},
      {"two registers: 2..14", indices16, 0, 16, 13 * 16},
      {"fewer than a register: 2..9", indices16, 8, 4, 8 * 16},
      {"from an odd start: 3..14", indices16, 12, 4, 12 * 16},
      {"one register of 32-bit indices: 1..9", indices32, 0, 4, 9 * 16},
      {"a register and two more: 1..12", indices32, 0, 6, 12 * 16},
      {"32-bit, fewer than a register: 3..12", indices32, 4, 2, 10 * 16},
  };
  g::SetStreamSource(device_, 0, vertices, 0, 16, 1);
  for (const Case& c : cases) {
    g::SetIndices(device_, c.indices);
    g::DrawIndexedVertices(device_, 4, 0, c.start, c.count);
    EXPECT_EQ(Log().draws.back().vertex_bytes, c.vertex_bytes) << c.what;
  }
}

// Every draw's replayed render states and fetch constants are the record's words in host order,
// through state changes of every count a flush settles (single words, pairs, whole rows).
TEST_F(FrameTest, ReplayedStatesAreTheRecordsWordsInHostOrder) {
  constexpr uint32_t kFetchConstants = 1152;  // 32 of 24 bytes in the record
  const uint32_t buffer = PlantBuffer(5, kVertices, 256);
  g::SetStreamSource(device_, 0, buffer, 0, 16, 1);
  for (uint32_t draw = 0; draw < 3; ++draw) {
    for (uint32_t code = 0; code <= 400; code += 4 * (draw + 1))
      g::SetRenderState(device_, code, 0x01020304u * (code + draw + 1));
    g::SetTexture(device_, 2 + draw, draw == 1 ? 0 : texture_, 0);
    g::SetSamplerState(device_, 2, 0, draw + 1);   // addressing U, in fetch word 0
    g::SetSamplerState(device_, 2, 40, draw & 1);  // a walk flag, in fetch word 4
    g::DrawVertices(device_, 4, 0, 3);
  }
  g::LogReplay replay(Log());
  ASSERT_EQ(Log().draws.size(), 3u);
  const g::DrawInputs last = replay.At(2);
  for (uint32_t code = 0; code <= 400; code += 4)
    EXPECT_EQ(last.state.render_states[code / 4], g::GetRenderState(device_, code)) << code;
  for (uint32_t slot = 0; slot < 6; ++slot) {
    for (uint32_t word = 0; word < 6; ++word)
      EXPECT_EQ(last.state.fetch[slot][word],
                ReadU32(device_ + kFetchConstants + 24 * slot + 4 * word))
          << slot << " " << word;
  }
}

// A sampler state kept in the sampler's row (no fetch field) reaches the replay of the next draw;
// later texture bindings and addressing changes of that sampler leave it as it was set, and a
// second change of the row reaches the draw after it.
TEST_F(FrameTest, SamplerRowStatesReachTheNextDrawAndStayThroughTextureChanges) {
  const uint32_t buffer = PlantBuffer(5, kVertices, 256);
  g::SetStreamSource(device_, 0, buffer, 0, 16, 1);
  g::DrawVertices(device_, 4, 0, 3);
  g::SetSamplerState(device_, 3, 60, 0x12345678);  // the row's word 15
  g::DrawVertices(device_, 4, 0, 3);
  for (uint32_t draw = 0; draw < 3; ++draw) {
    g::SetTexture(device_, 3, draw == 1 ? 0 : texture_, 0);
    g::SetSamplerState(device_, 3, 0, draw + 1);  // addressing U, in fetch word 0
    g::DrawVertices(device_, 4, 0, 3);
  }
  g::SetSamplerState(device_, 3, 60, 0x0BADBEEF);
  g::DrawVertices(device_, 4, 0, 3);
  g::LogReplay replay(Log());
  ASSERT_EQ(Log().draws.size(), 6u);
  EXPECT_EQ(replay.At(0).state.sampler_states[3][15], 0u);
  for (uint32_t draw = 1; draw < 5; ++draw)
    EXPECT_EQ(replay.At(draw).state.sampler_states[3][15], 0x12345678u) << draw;
  EXPECT_EQ(replay.At(4).state.fetch[3][0] & 0x1C00u, 3u << 10);
  EXPECT_EQ(replay.At(5).state.sampler_states[3][15], 0x0BADBEEFu);
  for (uint32_t draw = 0; draw < 6; ++draw) {
    g::BoundState other = replay.At(draw).state;
    other.sampler_states[3] = {};
    EXPECT_EQ(other.sampler_states, replay.At(0).state.sampler_states) << draw;
  }
}

// Rows of several samplers set between the same two draws, among them samplers 8 to 15, all reach
// the second draw; a row set while only another sampler changes its texture reaches the draw
// after it too.
TEST_F(FrameTest, SamplerRowsOfEverySamplerSetBetweenTwoDrawsReachTheSecond) {
  BindVertexStream();
  g::DrawVertices(device_, 4, 0, 3);
  constexpr uint32_t kSamplers[] = {0, 7, 8, 15};
  for (const uint32_t sampler : kSamplers)
    g::SetSamplerState(device_, sampler, 60, 0x100 + sampler);  // the row's word 15
  g::DrawVertices(device_, 4, 0, 3);
  g::SetSamplerState(device_, 9, 60, 0x209);
  g::SetTexture(device_, 1, texture_, 0);
  g::DrawVertices(device_, 4, 0, 3);
  g::LogReplay replay(Log());
  ASSERT_EQ(Log().draws.size(), 3u);
  for (const uint32_t sampler : kSamplers) {
    EXPECT_EQ(replay.At(0).state.sampler_states[sampler][15], 0u) << sampler;
    EXPECT_EQ(replay.At(1).state.sampler_states[sampler][15], 0x100 + sampler) << sampler;
    EXPECT_EQ(replay.At(2).state.sampler_states[sampler][15], 0x100 + sampler) << sampler;
  }
  const std::array<uint32_t, 2> nine = {replay.At(1).state.sampler_states[9][15],
                                        replay.At(2).state.sampler_states[9][15]};
  EXPECT_EQ(nine, (std::array<uint32_t, 2>{0, 0x209}));
}

// A reset puts every sampler's row back to its initial state, and the draw after it records that.
TEST_F(FrameTest, ResetReturnsSamplerRowsToTheirInitialStateInTheNextDraw) {
  const uint32_t buffer = BindVertexStream();
  g::SetSamplerState(device_, 2, 60, 0x12345678);
  g::DrawVertices(device_, 4, 0, 3);
  PlantParameters(1280, 720, kArgb8, true);
  ASSERT_EQ(g::ResetDevice(device_, kParams), 0u);
  EXPECT_EQ(g::GetSamplerState(device_, 2, 60), 0u);
  g::SetStreamSource(device_, 0, buffer, 0, 16, 1);
  g::DrawVertices(device_, 4, 0, 3);
  g::LogReplay replay(Log());
  ASSERT_EQ(Log().draws.size(), 2u);
  const std::array<uint32_t, 2> row = {replay.At(0).state.sampler_states[2][15],
                                       replay.At(1).state.sampler_states[2][15]};
  EXPECT_EQ(row, (std::array<uint32_t, 2>{0x12345678, 0}));
}

// Each binding set between two draws is in the replay of the second and not of the first; a
// binding set back before the draw leaves no change in the log.
TEST_F(FrameTest, BindingsSetBetweenDrawsReachTheReplayOfTheNext) {
  const uint32_t buffer = PlantBuffer(5, kVertices, 256);
  g::SetStreamSource(device_, 0, buffer, 0, 16, 1);
  g::DrawVertices(device_, 4, 0, 3);
  g::SetVertexShader(device_, 0x11110000);
  g::SetPixelShader(device_, 0x22220000);
  g::SetVertexFormat(device_, 0x142);
  g::SetStreamSource(device_, 3, buffer, 32, 8, 1);
  g::SetIndices(device_, 0x33330000);
  g::SetTexture(device_, 5, texture_, 0);
  g::SetPixelShader(device_, 0);  // back as it was
  g::DrawVertices(device_, 4, 0, 3);
  g::LogReplay replay(Log());
  const g::BoundState first = replay.At(0).state;
  const g::BoundState second = replay.At(1).state;
  EXPECT_EQ(first.vertex_shader, 0u);
  EXPECT_EQ(second.vertex_shader, 0x11110000u);
  EXPECT_EQ(second.pixel_shader, 0u);
  EXPECT_EQ(second.vertex_format, 0x142u);
  EXPECT_EQ(first.streams[3], g::StreamBinding{});
  EXPECT_EQ(second.streams[3], (g::StreamBinding{buffer, 32, 8}));
  EXPECT_EQ(second.indices, 0x33330000u);
  EXPECT_EQ(first.textures[5], 0u);
  EXPECT_EQ(second.textures[5], texture_);
  EXPECT_NE(second.fetch[5], first.fetch[5]);  // the texture's fetch words
  EXPECT_EQ(second.streams[0].buffer, buffer);
  // Everything else as the first draw had it.
  g::BoundState rest = second;
  rest.vertex_shader = 0;
  rest.vertex_format = first.vertex_format;
  rest.streams[3] = {};
  rest.indices = first.indices;
  rest.textures[5] = 0;
  rest.fetch[5] = first.fetch[5];
  EXPECT_EQ(rest, first);
  for (uint32_t i = 0; i < Log().state_changes.size(); ++i)
    EXPECT_NE(Log().state_changes[i].word, 1u) << i;  // the pixel shader's word
}

// What changes while the device does not record still reaches the replay of the next recorded
// draw: constants flushed unrecorded, render states settled unrecorded, and a log emptied by its
// consumer starting again from the state and constants in force.
TEST_F(FrameTest, TheReplayKeepsWhatChangedWhileNotRecording) {
  const uint32_t buffer = PlantBuffer(5, kVertices, 256);
  g::SetStreamSource(device_, 0, buffer, 0, 16, 1);
  g::DrawVertices(device_, 4, 0, 3);
  g::SetRecording(device_, false);
  for (uint32_t k = 0; k < 8; ++k)
    PlantFloat(kData + 4 * k, 2.0f);                  // c5 and c6 = 2.0 (0x40000000)
  g::SetVertexShaderConstantF(device_, 5, kData, 2);  // flushed by the unrecorded draw
  g::SetRenderState(device_, 56, 1);
  g::DrawVertices(device_, 4, 0, 3);
  g::SetRecording(device_, true);
  g::DrawVertices(device_, 4, 0, 3);
  ASSERT_EQ(Log().draws.size(), 2u);
  {
    g::LogReplay replay(Log());
    EXPECT_EQ(replay.At(0).Constant(g::ShaderBank::kVertex, 5)[0], 0u);
    EXPECT_EQ(replay.At(0).state.render_states[56 / 4], 0u);
    EXPECT_EQ(replay.At(1).Constant(g::ShaderBank::kVertex, 5)[0], 0x40000000u);
    EXPECT_EQ(replay.At(1).Constant(g::ShaderBank::kVertex, 6)[3], 0x40000000u);
    EXPECT_EQ(replay.At(1).state.render_states[56 / 4], 1u);
  }
  g::DeviceLog(device_)->Clear();
  g::DrawVertices(device_, 4, 0, 3);
  ASSERT_EQ(Log().draws.size(), 1u);
  const g::DrawInputs first = g::LogReplay(Log()).At(0);
  EXPECT_EQ(first.Constant(g::ShaderBank::kVertex, 6)[0], 0x40000000u);
  EXPECT_EQ(first.state.render_states[56 / 4], 1u);
  EXPECT_EQ(first.state.streams[0].buffer, buffer);
}

TEST_F(FrameTest, DrawsFromMemoryHashWhatTheyReadAndRefuseBadSizes) {
  for (uint32_t i = 0; i < 20; ++i) {
    PlantU32(kVertices + 4 * i, 0xA0 + i);
    PlantU32(kVertices + 0x100 + 4 * i, 0xA0 + i);
  }
  g::DrawVerticesFromMemory(device_, 6, 4, kVertices, 20);
  g::DrawVerticesFromMemory(device_, 6, 4, kVertices + 0x100, 20);
  PlantU16(kIndices, 0);
  PlantU16(kIndices + 2, 1);
  g::DrawIndexedFromMemory(device_, 4, 0, 4, 6, kIndices, 1, kVertices, 20);
  ASSERT_EQ(Log().draws.size(), 3u);
  EXPECT_EQ(Log().draws[0].vertex_bytes, 80u);
  EXPECT_EQ(Log().draws[0].vertex_hash, Log().draws[1].vertex_hash);  // the same bytes
  EXPECT_EQ(Log().draws[2].index_bytes, 12u);
  EXPECT_EQ(Log().draws[2].kind, g::DrawKind::kIndexedFromMemory);
  // Refused: no stride, an unknown index format, more than 64 MB, no primitive, no count.
  g::DrawVerticesFromMemory(device_, 6, 4, kVertices, 0);
  g::DrawVerticesFromMemory(device_, 6, 0x1000000, kVertices, 20);
  g::DrawIndexedFromMemory(device_, 4, 0, 4, 6, kIndices, 7, kVertices, 20);
  g::DrawIndexedFromMemory(device_, 4, 0, 4, 6, 0, 1, kVertices, 20);
  g::DrawVertices(device_, 0, 0, 3);
  g::DrawVertices(device_, 14, 0, 3);
  g::DrawVertices(device_, 4, 0, 0);
  EXPECT_EQ(Log().draws.size(), 3u);
}

TEST(TileMemoryTest, SurfacesLieInEightyBySixteenTilesAndNeverReachPastTheMemory) {
  g::TileMemory tiles;
  // A 100 x 40 surface from tile 10: two tiles a row, three rows of tiles.
  tiles.Fill(10, 100, 40, 70, 10, 90, 20, 0x11111111);
  EXPECT_EQ(tiles.Read(10, 100, 40, 70, 10), 0x11111111u);
  EXPECT_EQ(tiles.Read(10, 100, 40, 89, 19), 0x11111111u);
  EXPECT_EQ(tiles.Read(10, 100, 40, 90, 19), 0u);
  // Tile 10 + 2 + 1 (second tile row, second column) holds (80, 16); a second surface over the
  // same tiles at tile 13 sees it at its (0, 0).
  EXPECT_EQ(tiles.Read(13, 80, 16, 0, 0), 0x11111111u);
  EXPECT_EQ(tiles.Read(13, 80, 16, 9, 3), 0x11111111u);
  // keep_mask: only the other bits change.
  tiles.Fill(10, 100, 40, 70, 10, 71, 11, 0xFFFFFFFF, 0x0000FFFF);
  EXPECT_EQ(tiles.Read(10, 100, 40, 70, 10), 0xFFFF1111u);
  // A surface whose tiles run past the memory: the pixels there are neither written nor read.
  tiles.Fill(2047, 160, 16, 0, 0, 160, 16, 0x22222222);
  EXPECT_EQ(tiles.Read(2047, 160, 16, 79, 15), 0x22222222u);
  EXPECT_EQ(tiles.Read(2047, 160, 16, 80, 0), 0u);
  std::array<uint32_t, 4> row{};
  tiles.ReadRow(2047, 160, 16, 78, 0, 4, row.data());
  EXPECT_EQ(row, (std::array<uint32_t, 4>{0x22222222, 0x22222222, 0, 0}));
  EXPECT_EQ(g::TilesFor(1280, 720), 720u);
  EXPECT_EQ(g::TilesFor(81, 17), 4u);
}

TEST(TileMemoryTest, WholeTileFillsReadBackAsPixelFillsAndLaterWritesKeepTheRest) {
  g::TileMemory tiles;
  constexpr uint32_t kA = 0xAAAAAAAA, kB = 0xBBBBBBBB;
  tiles.Fill(0, 160, 32, 0, 0, 160, 32, kA);   // four whole tiles
  tiles.Fill(0, 160, 32, 10, 10, 11, 11, kB);  // one pixel of tile 0
  EXPECT_EQ(tiles.Read(0, 160, 32, 10, 10), kB);
  EXPECT_EQ(tiles.Read(0, 160, 32, 11, 10), kA);
  EXPECT_EQ(tiles.Read(0, 160, 32, 159, 31), kA);
  // A depth-only clear over whole tiles keeps each pixel's stencil byte.
  tiles.Fill(0, 160, 32, 0, 0, 160, 32, 0x12345600, 0xFF);
  EXPECT_EQ(tiles.Read(0, 160, 32, 10, 10), 0x123456BBu);
  EXPECT_EQ(tiles.Read(0, 160, 32, 100, 20), 0x123456AAu);
  // A row written across a tile edge, read back with its neighbours.
  const std::array<uint32_t, 10> row_in{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  tiles.WriteRow(0, 160, 32, 75, 17, 10, row_in.data());
  std::array<uint32_t, 12> row_out{};
  tiles.ReadRow(0, 160, 32, 74, 17, 12, row_out.data());
  EXPECT_EQ(row_out,
            (std::array<uint32_t, 12>{0x123456AA, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x123456AA}));
  // A surface narrower than its last tile column: that column is filled pixel by pixel and the
  // pixels past the surface's edge stay as they were.
  tiles.Fill(100, 80, 16, 0, 0, 80, 16, kA);
  tiles.Fill(99, 100, 16, 0, 0, 100, 16, kB);
  EXPECT_EQ(tiles.Read(99, 100, 16, 99, 15), kB);
  EXPECT_EQ(tiles.Read(100, 80, 16, 19, 15), kB);
  EXPECT_EQ(tiles.Read(100, 80, 16, 20, 15), kA);
}

}  // namespace
