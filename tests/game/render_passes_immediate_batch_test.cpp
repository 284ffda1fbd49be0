// The immediate batch: the flush of the pending run (its draw, shaders, constants and the
// material put back), nothing done when nothing is pending, the end-of-frame flush that
// alternates the buffers, the reservation's room test and material runs, the single draws at
// the buffer's end, and a run reserved without a material.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>

#include "render/core/core_api.h"
#include "render/passes/passes_api.h"
#include "render_passes_immediate_fixture.h"

namespace tavo::render::passes::test {
namespace {

using Strings = std::vector<std::string>;

class ImmediateBatchTest : public ImmediateTest {
 protected:
  void SetUp() override {
    ImmediateTest::SetUp();
    PlantU32(kBatchMaterial, kMaterialA);
    PlantU32(kCurrentMaterial, kMaterialB);
  }

  // The draws of the log, in order.
  const std::vector<g::RecordedDraw>& Draws() const { return Log().draws; }
};

TEST_F(ImmediateBatchTest, FlushWithNothingPendingMakesNoCallAndNoDeviceCall) {
  UseBuffer(0, 16, 16);
  const g::BoundState before = *g::DeviceBoundState(device_);
  kFlushImmediateBatch();
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(Log().order.empty());
  EXPECT_TRUE(Log().uploads.empty());
  EXPECT_EQ(*g::DeviceBoundState(device_), before);
  EXPECT_EQ(ReadU32(kStart), 16u);
  EXPECT_EQ(ReadU32(kCurrentMaterial), kMaterialB);
}

TEST_F(ImmediateBatchTest, FlushDrawsThePendingRunInTheBatchMaterial) {
  uint32_t animated = 0, current_during_draw = 0;
  RegisterDouble<void(uint32_t)>(0x821CBE08, [&](uint32_t material) {
    calls_.push_back("AdvanceMaterialAnimation");
    animated = material;
    current_during_draw = ReadU32(kCurrentMaterial);
  });
  const uint32_t texture = PlantTexture(4, 4, kArgb8, 64);
  PlantU32(0x829A46B8, texture);
  const float c4[4] = {0.25f, 0.5f, 0.75f, 2.0f};
  for (uint32_t i = 0; i < 4; ++i) PlantFloat(0x82838CD8 + 4 * i, c4[i]);
  // A projection of scale 2 and translation 3 in x: its inverse has 0.5 and -1.5.
  for (uint32_t i = 0; i < 16; ++i) PlantFloat(0x82B27F08 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
  PlantFloat(0x82B27F08, 2.0f);
  PlantFloat(0x82B27F08 + 48, 3.0f);
  UseBuffer(0, 16, 8);
  kFlushImmediateBatch();

  EXPECT_EQ(calls_, (Strings{"AdvanceMaterialAnimation", "PrepareDrawParameterBlock",
                             "ComputeMaterialDrawParams", "UploadViewProjection",
                             "ApplyCurrentMaterialStage"}));
  EXPECT_EQ(animated, kMaterialA);
  EXPECT_EQ(current_during_draw, kMaterialA);
  EXPECT_EQ(ReadU32(kCurrentMaterial), kMaterialB);
  ASSERT_EQ(Draws().size(), 1u);
  const g::RecordedDraw& draw = Draws()[0];
  EXPECT_EQ(draw.kind, g::DrawKind::kIndexedVertices);
  EXPECT_EQ(draw.primitive, 4u);
  EXPECT_EQ(draw.base_vertex, 8);
  EXPECT_EQ(draw.start, 0u);
  EXPECT_EQ(draw.count, 12u);  // two quads
  const g::BoundState& state = *g::DeviceBoundState(device_);
  EXPECT_EQ(state.vertex_shader, 0x5A000002u);
  EXPECT_EQ(state.declaration, 0x5D000001u);
  EXPECT_EQ(state.pixel_shader, 0x5F00002Au);
  EXPECT_EQ(state.indices, index_buffer_);
  EXPECT_EQ(state.streams[0].buffer, buffers_[0]);
  EXPECT_EQ(state.streams[0].stride, 24u);
  EXPECT_EQ(state.textures[1], texture);
  EXPECT_EQ(ReadU32(kStateCache + 64), 0x5A000002u);
  EXPECT_EQ(ReadU32(kStateCache + 68), 0x5F00002Au);
  EXPECT_EQ(ReadU32(kStateCache + 72), 0x5D000001u);
  EXPECT_EQ(ReadU32(kStageCache + 36 + 32), texture);
  // c0..c3: the inverse projection transposed (row 0 is (0.5, 0, 0, -1.5)); c4 the image's.
  const uint32_t pixel = device_ + graphics_record::kPixelConstants;
  EXPECT_EQ(ReadFloat(pixel + 0), 0.5f);
  EXPECT_EQ(ReadFloat(pixel + 12), -1.5f);
  EXPECT_EQ(ReadFloat(pixel + 16 + 4), 1.0f);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadFloat(pixel + 64 + 4 * i), c4[i]) << i;
  EXPECT_EQ(ReadU32(kStart), 16u);
  EXPECT_EQ(ReadU32(kCount), 16u);
}

// c4 goes straight into the device's shadow: marked pending, the next draw takes the new value.
TEST_F(ImmediateBatchTest, FlushMarksTheDirectPixelConstantPending) {
  UseBuffer(0, 8, 4);
  kFlushImmediateBatch();
  for (uint32_t i = 0; i < 4; ++i) PlantFloat(0x82838CD8 + 4 * i, 1.5f + static_cast<float>(i));
  PlantU32(kCount, 12);
  g::LockVertexBuffer(buffers_[0], 0, 0, 0x1000);  // as a reservation would relock it
  kFlushImmediateBatch();
  ASSERT_EQ(Draws().size(), 2u);
  bool uploaded = false;
  for (uint32_t u = Draws()[0].uploads_end; u < Draws()[1].uploads_end; ++u) {
    const g::ConstantUpload& upload = Log().uploads[u];
    if (upload.bank != g::ShaderBank::kPixel || upload.first > 4 || upload.first + upload.count <= 4) {
      continue;
    }
    const uint32_t bits = upload.bits + 4 * (4 - upload.first);
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(std::bit_cast<float>(Log().constant_bits[bits + i]), 1.5f + static_cast<float>(i));
    }
    uploaded = true;
  }
  EXPECT_TRUE(uploaded);
}

TEST_F(ImmediateBatchTest, SamplerOneIsBoundOnlyWhenItsCacheWordDiffers) {
  const uint32_t texture = PlantTexture(4, 4, kArgb8, 64);
  PlantU32(0x829A46B8, texture);
  PlantU32(kStageCache + 36 + 32, texture);
  UseBuffer(0, 8, 4);
  kFlushImmediateBatch();
  EXPECT_EQ(g::DeviceBoundState(device_)->textures[1], 0u);
}

TEST_F(ImmediateBatchTest, EndOfFrameFlushDrawsWithThePlainShaderAndSwapsBuffers) {
  const uint32_t pixel_before = ReadU32(kStateCache + 68);
  const uint32_t data = UseBuffer(0, 12, 4);
  (void)data;
  kFlushAndSwapImmediateBatch();
  EXPECT_EQ(calls_, (Strings{"AdvanceMaterialAnimation", "UploadViewProjection",
                             "ApplyCurrentMaterialStage"}));
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].base_vertex, 4);
  EXPECT_EQ(Draws()[0].count, 12u);
  EXPECT_EQ(g::DeviceBoundState(device_)->streams[0].buffer, buffers_[0]);
  EXPECT_EQ(ReadU32(kStateCache + 64), 0x5A000001u);
  EXPECT_EQ(ReadU32(kStateCache + 68), pixel_before);
  EXPECT_EQ(ReadU32(kBufferIndex), 1u);
  EXPECT_EQ(ReadU32(kCount), 0u);
  EXPECT_EQ(ReadU32(kStart), 0u);
  EXPECT_NE(ReadU32(kVertexData), 0u);
  EXPECT_EQ(ReadU32(kCurrentMaterial), kMaterialB);
}

TEST_F(ImmediateBatchTest, FramesAlternateBuffersFromVertexZero) {
  UseBuffer(0, 0, 0);
  PlantU32(kCurrentMaterial, kMaterialA);
  std::vector<uint32_t> streams;
  for (uint32_t frame = 0; frame < 4; ++frame) {
    kReserveImmediateVertices(4);
    EXPECT_EQ(ReadU32(kCount), 0u) << frame;
    PlantU32(kCount, ReadU32(kCount) + 4);
    kFlushAndSwapImmediateBatch();
    streams.push_back(g::DeviceBoundState(device_)->streams[0].buffer);
    EXPECT_EQ(ReadU32(kBufferIndex), (frame + 1) % 2) << frame;
    EXPECT_EQ(ReadU32(kCount), 0u);
    EXPECT_EQ(ReadU32(kStart), 0u);
  }
  EXPECT_EQ(streams, (std::vector<uint32_t>{buffers_[0], buffers_[1], buffers_[0], buffers_[1]}));
  ASSERT_EQ(Draws().size(), 4u);
  for (const g::RecordedDraw& draw : Draws()) EXPECT_EQ(draw.base_vertex, 0);
}

TEST_F(ImmediateBatchTest, EndOfFrameFlushWithNothingPendingStillSwaps) {
  UseBuffer(1, 40, 40);
  kFlushAndSwapImmediateBatch();
  EXPECT_TRUE(Draws().empty());
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(ReadU32(kBufferIndex), 0u);
  EXPECT_EQ(ReadU32(kCount), 0u);
  EXPECT_EQ(ReadU32(kStart), 0u);
}

// The renderer's frame end draws the frame's last run of quads before the present, and the
// next frame starts on the other buffer at vertex 0; before the renderer runs it does neither.
TEST_F(ImmediateBatchTest, TheFrameEndDrawsTheLastRunBeforeThePresentAndSwapsBuffers) {
  constexpr uint32_t kRendererState = 0x82B7D010;
  constexpr uint32_t kPauseByte = 0x82C068E8;  // set: no level screen filter in this frame
  PlantU8(kPauseByte, 1);
  struct Case {
    uint32_t renderer_state;
    size_t draws, presents;
    uint32_t buffer_after, count_after;
  };
  for (const Case c : {Case{1, 1, 1, 1, 0}, Case{3, 0, 0, 0, 12}}) {
    g::DeviceLog(device_)->Clear();
    calls_.clear();
    UseBuffer(0, 12, 4);
    PlantU32(kRendererState, c.renderer_state);
    tavo::render::core::kFinishFrame();
    ASSERT_EQ(Draws().size(), c.draws) << c.renderer_state;
    EXPECT_EQ(Log().presents.size(), c.presents) << c.renderer_state;
    EXPECT_EQ(ReadU32(kBufferIndex), c.buffer_after) << c.renderer_state;
    EXPECT_EQ(ReadU32(kCount), c.count_after) << c.renderer_state;
    if (c.draws == 0) continue;
    EXPECT_EQ(Draws()[0].base_vertex, 4);
    EXPECT_EQ(Draws()[0].count, 12u);
    EXPECT_EQ(ReadU32(kStart), 0u);
    std::vector<g::CommandKind> kinds;
    for (const g::Command& command : Log().order) {
      if (command.kind == g::CommandKind::kDraw || command.kind == g::CommandKind::kPresent) {
        kinds.push_back(command.kind);
      }
    }
    EXPECT_EQ(kinds, (std::vector<g::CommandKind>{g::CommandKind::kDraw,
                                                   g::CommandKind::kPresent}));
  }
}

// The reservation: room while count + n stays below 8000; a material change flushes and starts
// a new run where the old one ended; no room flushes and starts the other buffer at vertex 0.
TEST_F(ImmediateBatchTest, ReservationSwitchesBuffersAtItsRoomTest) {
  struct Case {
    uint32_t count;
    uint32_t current;
    uint32_t index_after;
    uint32_t count_after;
    uint32_t start_after;
    bool drew;
  };
  const Case cases[] = {
      {7995, kMaterialA, 0, 7995, 7991, false},  // 7995 + 4 = 7999 fits: the run goes on
      {7996, kMaterialA, 1, 0, 0, true},         // 8000 does not
      {100, kMaterialB, 0, 100, 100, true},      // a new run at 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    g::DeviceLog(device_)->Clear();
    UseBuffer(0, c.count, c.count - 4);
    PlantU32(kVertexData, 0x12345670);  // a lock replaces it
    PlantU32(kBatchMaterial, kMaterialA);
    PlantU32(kCurrentMaterial, c.current);
    PlantU32(c.current + 104, 0x40001000 + c.count);  // stage-0 texture word
    kReserveImmediateVertices(4);
    EXPECT_EQ(ReadU32(kBufferIndex), c.index_after);
    EXPECT_EQ(ReadU32(kCount), c.count_after);
    EXPECT_EQ(ReadU32(kStart), c.start_after);
    EXPECT_EQ(Draws().size(), c.drew ? 1u : 0u);
    EXPECT_EQ(ReadU32(kBatchMaterial), c.current);
    if (c.drew) {
      EXPECT_NE(ReadU32(kVertexData), 0x12345670u);
      EXPECT_EQ(ReadU32(kBatchTexture), 0x40001000 + c.count);
    } else {
      EXPECT_EQ(ReadU32(kVertexData), 0x12345670u);
    }
    g::UnlockVertexBuffer(buffers_[0]);
    g::UnlockVertexBuffer(buffers_[1]);
  }
}

// The billboards and the flat quad reserve their four vertices by the same room test: at count
// 7995 the quad goes on in the buffer, at 7996 the run is drawn and the quad is vertex 0 of the
// other buffer; a material change draws the run and starts a new one at the count.
TEST_F(ImmediateBatchTest, EffectQuadsReserveTheirFourVerticesByTheRoomTest) {
  enum Kind { kBillboard, kColoured, kFlat };
  struct Case {
    Kind kind;
    uint32_t count;
    uint32_t current;
    uint32_t index_after;
    uint32_t first;
    uint32_t start_after;
    bool drew;
  };
  const Case cases[] = {
      {kBillboard, 7995, kMaterialA, 0, 7995, 7991, false},
      {kBillboard, 7996, kMaterialA, 1, 0, 0, true},
      {kColoured, 7996, kMaterialA, 1, 0, 0, true},
      {kFlat, 7996, kMaterialA, 1, 0, 0, true},
      {kBillboard, 100, kMaterialB, 0, 100, 100, true},
      {kFlat, 100, kMaterialB, 0, 100, 100, true},
  };
  // The effect view's right axis (1, 0, 0) and up axis (0, 1, 0); centre (10, 20, 30).
  constexpr uint32_t kEffectView = 0x82B27DF0;
  PlantFloat(kEffectView + 4, 1.0f);
  PlantFloat(kEffectView + 0x18, 1.0f);
  PlantFloat(kPoints, 10.0f);
  PlantFloat(kPoints + 4, 20.0f);
  PlantFloat(kPoints + 8, 30.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " at " << c.count);
    g::DeviceLog(device_)->Clear();
    UseBuffer(0, c.count, c.count - 4);
    PlantU32(kBatchMaterial, kMaterialA);
    PlantU32(kCurrentMaterial, c.current);
    switch (c.kind) {
      case kBillboard:
        kAddBillboardQuad(kPoints, 2.0f, 3.0f);
        break;
      case kColoured:
        kAddColoredBillboardQuad(kPoints, 2.0f, 3.0f, 0x80402010);
        break;
      case kFlat:
        kAddAxisAlignedQuad(kPoints, 2.0f, 3.0f, 0x80402010);
        break;
    }
    EXPECT_EQ(ReadU32(kBufferIndex), c.index_after);
    EXPECT_EQ(ReadU32(kCount), c.first + 4);
    EXPECT_EQ(ReadU32(kStart), c.start_after);
    EXPECT_EQ(Draws().size(), c.drew ? 1u : 0u);
    EXPECT_EQ(ReadU32(kBatchMaterial), c.current);
    // Corner 0, (-2, +3) from the centre, at the first vertex of the quad's buffer.
    const uint32_t corner = Vertex(ReadU32(kVertexData), c.first);
    EXPECT_EQ(ReadFloat(corner), 8.0f);
    EXPECT_EQ(ReadFloat(corner + 4), 23.0f);
    EXPECT_EQ(ReadFloat(corner + 8), 30.0f);
    g::UnlockVertexBuffer(buffers_[0]);
    g::UnlockVertexBuffer(buffers_[1]);
  }
}

// With no material current the reservation keeps no texture (there is no material to read it
// from) and the run it starts is dropped at the flush rather than drawn without a material.
TEST_F(ImmediateBatchTest, RunReservedWithoutMaterialIsDroppedNotDrawn) {
  UseBuffer(0, 8, 8);
  PlantU32(kBatchTexture, 0xDEAD0000);
  PlantU32(kCurrentMaterial, 0);
  kReserveImmediateVertices(4);
  EXPECT_EQ(ReadU32(kBatchMaterial), 0u);
  EXPECT_EQ(ReadU32(kBatchTexture), 0u);
  PlantU32(kCount, 12);
  calls_.clear();
  g::DeviceLog(device_)->Clear();
  kFlushImmediateBatch();
  EXPECT_TRUE(Draws().empty());
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(ReadU32(kStart), 12u);
}

// Before the first lock the data pointer is 0: a first reservation without a material (the
// batch's material is 0 as well) still locks the current buffer, so that the caller writes into
// it and not at address 0.
TEST_F(ImmediateBatchTest, FirstReservationWithoutMaterialLocksTheBuffer) {
  PlantU32(kBufferIndex, 1);
  PlantU32(kVertexData, 0);
  PlantU32(kCount, 0);
  PlantU32(kStart, 0);
  PlantU32(kBatchMaterial, 0);
  PlantU32(kCurrentMaterial, 0);
  kReserveImmediateVertices(4);
  const uint32_t data = ReadU32(kVertexData);
  EXPECT_NE(data, 0u);
  g::UnlockVertexBuffer(buffers_[1]);
  EXPECT_EQ(g::LockVertexBuffer(buffers_[1], 0, 0, 0), data);
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(ReadU32(kCount), 0u);
}

// The single draws at the end of the buffer: the quad switches from count 7995, the triangle pair
// when count + 12 reaches 8000.
TEST_F(ImmediateBatchTest, SingleDrawsSwitchBuffersAtTheirRoomTests) {
  struct Case {
    bool quad;
    uint32_t count;
    uint32_t index_after;
    uint32_t first;
  };
  const Case cases[] = {
      {true, 7994, 0, 7994},
      {true, 7995, 1, 0},
      {false, 7987, 0, 7987},
      {false, 7988, 1, 0},
  };
  PlantFloat(kPoints, 1.0f);
  PlantFloat(kPoints + 16, 1.0f);
  PlantFloat(kPoints + 32 + 4, 1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    g::DeviceLog(device_)->Clear();
    UseBuffer(0, c.count, c.count);
    g::UnlockVertexBuffer(buffers_[0]);
    if (c.quad) {
      kDrawOrientedQuad(kPoints, 0, 0, 0xFF102030, kPoints + 16, kPoints + 32, 1.0f, 1.0f);
    } else {
      kDrawMaterialTrianglePair(0, kPoints, kPoints, kPoints, 0, 0, 1, 1, kPoints, kPoints,
                                kPoints, 0, 0, 1, 1, kMaterialA);
    }
    const uint32_t n = c.quad ? 4 : 6;
    EXPECT_EQ(ReadU32(kBufferIndex), c.index_after);
    EXPECT_EQ(ReadU32(kCount), c.first + n);
    EXPECT_EQ(ReadU32(kStart), c.first + n);
    ASSERT_EQ(Draws().size(), 1u);
    if (c.quad) {
      EXPECT_EQ(Draws()[0].base_vertex, static_cast<int32_t>(c.first));
      EXPECT_EQ(Draws()[0].count, 6u);
    } else {
      EXPECT_EQ(Draws()[0].kind, g::DrawKind::kVertices);
      EXPECT_EQ(Draws()[0].start, c.first);
      EXPECT_EQ(Draws()[0].count, 6u);
    }
    EXPECT_EQ(g::DeviceBoundState(device_)->streams[0].buffer, buffers_[c.index_after]);
    // Nothing is left pending.
    g::DeviceLog(device_)->Clear();
    kFlushImmediateBatch();
    EXPECT_TRUE(Draws().empty());
  }
}

// Without a material the pair flushes the run and draws nothing: there is no render-flag word to
// set nor states to apply.
TEST_F(ImmediateBatchTest, TrianglePairWithoutMaterialOnlyFlushes) {
  UseBuffer(0, 20, 16);
  kDrawMaterialTrianglePair(0, kPoints, kPoints, kPoints, 0, 0, 1, 1, kPoints, kPoints, kPoints,
                            0, 0, 1, 1, 0);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].base_vertex, 16);
  EXPECT_EQ(ReadU32(kCount), 20u);
  EXPECT_EQ(ReadU32(kStart), 20u);
  EXPECT_EQ(ReadU32(kCurrentMaterial), kMaterialB);
}

// The pair applies the translucent draw's states only when the draw is translucent (bit 0x8000
// of the mode word), after preparing its material.
TEST_F(ImmediateBatchTest, TrianglePairAppliesTheTranslucentStatesOnlyWhenTranslucent) {
  for (const uint32_t draw_flags : {0u, 0x8000u}) {
    SCOPED_TRACE(draw_flags);
    PlantU32(kDrawFlags, draw_flags);
    UseBuffer(0, 8, 8);
    g::UnlockVertexBuffer(buffers_[0]);
    calls_.clear();
    kDrawMaterialTrianglePair(0, kPoints, kPoints, kPoints, 0, 0, 1, 1, kPoints, kPoints,
                              kPoints, 0, 0, 1, 1, kMaterialA);
    Strings expected = {"PrepareDrawParameterBlock", "AdvanceMaterialAnimation",
                        "ApplyImmediateMaterialStates"};
    if (draw_flags != 0) {
      expected.push_back("ApplyContextStateFlag");
      expected.push_back("ApplyMaterialRenderStates");
    }
    expected.push_back("UploadViewProjection");
    EXPECT_EQ(calls_, expected);
  }
}

TEST_F(ImmediateBatchTest, OrientedQuadCornersAndWorldMatrix) {
  const float centre[3] = {10, 20, 30};
  const float a[3] = {1, 0, 0};
  const float b[3] = {0, 1, 0};
  for (uint32_t i = 0; i < 3; ++i) {
    PlantFloat(kPoints + 4 * i, centre[i]);
    PlantFloat(kPoints + 16 + 4 * i, a[i]);
    PlantFloat(kPoints + 32 + 4 * i, b[i]);
  }
  const uint32_t data = UseBuffer(0, 20, 20);
  g::UnlockVertexBuffer(buffers_[0]);
  kDrawOrientedQuad(kPoints, 0, 0, 0x80FF0000, kPoints + 16, kPoints + 32, 2.0f, 3.0f);
  EXPECT_EQ(world_matrix_, (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}));
  // Corners (+a, -b), (-a, -b), (-a, +b), (+a, +b) with u, v (1, 0), (0, 0), (0, 1), (1, 1).
  const float expected[4][5] = {{2, -3, 0, 1, 0}, {-2, -3, 0, 0, 0}, {-2, 3, 0, 0, 1},
                                {2, 3, 0, 1, 1}};
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t v = Vertex(data, 20 + i);
    EXPECT_EQ(ReadFloat(v + 0), expected[i][0]) << i;
    EXPECT_EQ(ReadFloat(v + 4), expected[i][1]) << i;
    EXPECT_EQ(ReadFloat(v + 8), expected[i][2]) << i;
    EXPECT_EQ(ReadU32(v + 12), 0x80FF0000u) << i;
    EXPECT_EQ(ReadFloat(v + 16), expected[i][3]) << i;
    EXPECT_EQ(ReadFloat(v + 20), expected[i][4]) << i;
  }
}

// The world's third row is a x b, each component the second product rounded and the first fused
// with it: (2, 3, 4) x (5, 6, 7) = (-3, 6, -3); e x e2 - 1 keeps its 2^-45.
TEST_F(ImmediateBatchTest, OrientedQuadWorldThirdRowIsTheAxesCrossProduct) {
  const float e = std::bit_cast<float>(0x3F800001u);   // 1 + 2^-23
  const float e2 = std::bit_cast<float>(0x3F800002u);  // 1 + 2^-22
  const float exact = std::ldexp(3.0f, -23) + std::ldexp(1.0f, -45);
  struct Case {
    float a[3], b[3], cross[3];
  };
  const Case cases[] = {
      {{2, 3, 4}, {5, 6, 7}, {-3, 6, -3}},
      {{0, e, 1}, {0, 1, e2}, {exact, 0, 0}},
      {{1, 0, e}, {e2, 0, 1}, {0, exact, 0}},
      {{e, 1, 0}, {1, e2, 0}, {0, 0, exact}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cross[0]);
    for (uint32_t i = 0; i < 3; ++i) {
      PlantFloat(kPoints + 4 * i, 0.0f);
      PlantFloat(kPoints + 16 + 4 * i, c.a[i]);
      PlantFloat(kPoints + 32 + 4 * i, c.b[i]);
    }
    UseBuffer(0, 0, 0);
    g::UnlockVertexBuffer(buffers_[0]);
    kDrawOrientedQuad(kPoints, 0, 0, 0, kPoints + 16, kPoints + 32, 1.0f, 1.0f);
    ASSERT_EQ(world_matrix_.size(), 16u);
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(world_matrix_[i], c.a[i]) << i;
      EXPECT_EQ(world_matrix_[4 + i], c.b[i]) << i;
      EXPECT_EQ(world_matrix_[8 + i], c.cross[i]) << i;
    }
  }
}

// The pair's six vertices: corners moved word for word, white under the render alpha's byte,
// texture coordinates (f1, f2), (f3, f2), (f3, f4), (f5, f6), (f7, f6), (f7, f8); its material
// made current without culling, the context's record word cleared only while it draws.
TEST_F(ImmediateBatchTest, TrianglePairVertices) {
  for (uint32_t c = 0; c < 6; ++c) {
    PlantU32(kPoints + 16 * c, 0x7FC00001 + c);  // a NaN payload survives the copy
    PlantFloat(kPoints + 16 * c + 4, static_cast<float>(c));
    PlantFloat(kPoints + 16 * c + 8, -static_cast<float>(c));
  }
  PlantFloat(kRenderAlpha, 0.5f);
  PlantU32(kRecordWord, 0x40005000);
  uint32_t record_during = 1;
  RegisterRawDouble(0x821CE690, [&](vdk::PPCContext&, uint8_t*) { record_during = ReadU32(kRecordWord); });
  const uint32_t data = UseBuffer(0, 8, 8);
  g::UnlockVertexBuffer(buffers_[0]);
  kDrawMaterialTrianglePair(0, kPoints, kPoints + 16, kPoints + 32, 0.125f, 0.25f, 0.375f, 0.5f,
                            kPoints + 48, kPoints + 64, kPoints + 80, 0.625f, 0.75f, 0.875f, 1.0f,
                            kMaterialA);
  const float uv[6][2] = {{0.125f, 0.25f}, {0.375f, 0.25f}, {0.375f, 0.5f},
                          {0.625f, 0.75f}, {0.875f, 0.75f}, {0.875f, 1.0f}};
  for (uint32_t i = 0; i < 6; ++i) {
    const uint32_t v = Vertex(data, 8 + i);
    EXPECT_EQ(ReadU32(v), 0x7FC00001 + i) << i;
    EXPECT_EQ(ReadFloat(v + 4), static_cast<float>(i)) << i;
    EXPECT_EQ(ReadFloat(v + 8), -static_cast<float>(i)) << i;
    EXPECT_EQ(ReadU32(v + 12), 0x7FFFFFFFu) << i;  // 0.5 x 255 = 127.5: byte 0x7F
    EXPECT_EQ(ReadFloat(v + 16), uv[i][0]) << i;
    EXPECT_EQ(ReadFloat(v + 20), uv[i][1]) << i;
  }
  EXPECT_EQ(record_during, 0u);
  EXPECT_EQ(ReadU32(kRecordWord), 0x40005000u);
  EXPECT_EQ(ReadU32(kCurrentMaterial), kMaterialA);
  EXPECT_EQ(ReadU32(kMaterialA), 0xFFFFFBFFu);
  EXPECT_EQ(ReadU32(kRenderMask), 0xFFFFFBFFu);
  EXPECT_EQ(ReadU32(kTranslucentTexture), 1u);
  EXPECT_EQ(ReadU32(kStateCache + 64), 0x5A000001u);
  EXPECT_EQ(ReadU32(kStateCache + 72), 0x5D000001u);
}

}  // namespace
}  // namespace tavo::render::passes::test
