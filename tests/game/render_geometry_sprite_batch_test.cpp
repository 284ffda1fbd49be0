// The sprite batch through the graphics stand-in: the quad index pattern, the two slots across
// the per-view reset, the draws of the pending quads, the capacity of a buffer, and the effect
// drawers that append to it (particles, camera-facing quads, point-list sprites and fins).
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>
#include <vdkruntime/graphics/recording.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/sprites/sprite_batch_records.h"
#include "runtime/graphics_fixture.h"

namespace tavo::render::geometry {
namespace {

namespace g = vdk::graphics;

// Guest words of the renderer.
constexpr uint32_t kDeviceCell = 0x829A45D0;
constexpr uint32_t kContextCell = 0x82C42194;
constexpr uint32_t kSlotWord = 0x82B13DAC;
constexpr uint32_t kBufferSlots = 0x82B13DB8;
constexpr uint32_t kIndexBufferWord = 0x82B13DC0;
constexpr uint32_t kWritePointer = 0x82AABD70;
constexpr uint32_t kAxisUp = 0x82AABD60;
constexpr uint32_t kAxisRight = 0x82B13D80;
constexpr uint32_t kStateCache = 0x82AABCD8;
constexpr uint32_t kVertexShaderSlot1 = 0x829A3ED4;
constexpr uint32_t kDeclarationSlot1 = 0x829A42D4;

// Renderer entries the batch calls, answered by doubles.
constexpr uint32_t kUploadMatrixTimesView = 0x821DA598;
constexpr uint32_t kUploadViewProjection = 0x8220F5A0;
constexpr uint32_t kUploadWorldViewProjection = 0x8220F850;
constexpr uint32_t kApplyImmediateStates = 0x821D0BF8;  // the stage-0 immediate states
constexpr uint32_t kAdvanceAnimation = 0x821CBE08;
constexpr uint32_t kCreateMaterialEntry = 0x821CBC70;

// Test memory: a render context, materials, a view with its camera, particle arrays.
constexpr uint32_t kContext = 0x30000000;
constexpr uint32_t kContextSize = 0x60000;
constexpr uint32_t kWork = 0x30100000;
constexpr uint32_t kWorkSize = 0x200000;
constexpr uint32_t kNewMaterials = kWork;           // made by the CreateMaterial double
constexpr uint32_t kSourceMaterial = kWork + 0x4000;
constexpr uint32_t kView = kWork + 0x5000;
constexpr uint32_t kCameraCell = kWork + 0x5100;
constexpr uint32_t kCamera = kWork + 0x5200;
constexpr uint32_t kViewTransform = kWork + 0x5400;
constexpr uint32_t kObjectTransform = kWork + 0x5500;
constexpr uint32_t kPoint = kWork + 0x5600;
constexpr uint32_t kParticles = kWork + 0x10000;  // room for 9,000 records of 48 bytes

constexpr uint32_t kVertexShader = 0x5A000010, kDeclaration = 0x5A000020;

struct Vertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

class SpriteBatchTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Commit(kContext, kContextSize);
    Commit(kWork, kWorkSize);
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x82009F18, 0.0f);  // rand() scaled to nothing: the fins' lowest height
    device_ = CreateDevice();
    PlantU32(kDeviceCell, device_);
    PlantU32(kContextCell, kContext);
    PlantU32(kContext + 0x5A594, kViewTransform);
    PlantU32(kContext + 0x5A598, kObjectTransform);
    PlantU32(kVertexShaderSlot1, kVertexShader);
    PlantU32(kDeclarationSlot1, kDeclaration);
    PlantIdentity(kViewTransform);
    PlantIdentity(kObjectTransform);
    // The view's camera cell holds the camera; its transform is the identity.
    PlantU32(kView + 104, kCameraCell);
    PlantU32(kCameraCell, kCamera);
    PlantIdentity(kCamera + 4);

    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kUploadMatrixTimesView, [this](uint32_t device, uint32_t kind, uint32_t matrix) {
          uploads_.push_back(kind);
          EXPECT_EQ(device, device_);
          for (uint32_t i = 0; i < 16; ++i)
            EXPECT_EQ(ReadFloat(matrix + 4 * i), i % 5 == 0 ? 1.0f : 0.0f) << i;
          return upload_result_;
        });
    RegisterDouble<void()>(kUploadViewProjection, [this] { ++view_projection_uploads_; });
    RegisterDouble<void(uint32_t)>(kUploadWorldViewProjection,
                                   [this](uint32_t) { ++world_uploads_; });
    RegisterDouble<void()>(kApplyImmediateStates,
                           [this] { applied_.push_back(ReadU32(kContext + 0x5A644)); });
    RegisterDouble<void(uint32_t)>(kAdvanceAnimation,
                                   [this](uint32_t m) { advanced_.push_back(m); });
    RegisterDouble<void(uint32_t)>(kCreateMaterialEntry, [this](uint32_t cell) {
      const uint32_t material = kNewMaterials + 0x200 * static_cast<uint32_t>(materials_++);
      PlantU32(cell, material);
    });
  }

  void TearDown() override {
    PlantU32(kDeviceCell, 0);
    GraphicsTest::TearDown();
  }

  void PlantIdentity(uint32_t transform) {
    PlantU32(transform, 1);
    for (uint32_t i = 0; i < 16; ++i) PlantFloat(transform + 4 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    for (uint32_t i = 0; i < 4; ++i) PlantFloat(transform + 68 + 4 * i, 1.0f);
  }

  // A translation-only transform.
  void PlantTranslation(uint32_t transform, float x, float y, float z) {
    PlantIdentity(transform);
    PlantU32(transform, 2);
    PlantFloat(transform + 4 + 48, x);
    PlantFloat(transform + 4 + 52, y);
    PlantFloat(transform + 4 + 56, z);
  }

  // A 48-byte particle at a position with an alpha, hidden or not.
  void PlantParticle(uint32_t index, float x, float y, float z, float alpha, bool hidden) {
    const uint32_t at = kParticles + 48 * index;
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
    PlantFloat(at + 32, alpha);
    PlantU32(at + 36, hidden ? 1 : 0);
  }

  uint32_t Slot() const { return ReadU32(kSlotWord); }
  uint32_t SlotBuffer(uint32_t slot) const { return ReadU32(kBufferSlots + 4 * slot); }
  uint32_t WritePointer() const { return ReadU32(kWritePointer); }

  Vertex ReadVertex(uint32_t at) const {
    return {ReadFloat(at),      ReadFloat(at + 4),  ReadFloat(at + 8),
            ReadU32(at + 12),   ReadFloat(at + 16), ReadFloat(at + 20)};
  }

  // The vertex data address of a vertex buffer (its header's data word).
  uint32_t BufferData(uint32_t buffer) const { return ReadU32(buffer + 16); }

  const std::vector<g::RecordedDraw>& Draws() const { return g::DeviceLog(device_)->draws; }

  void ExpectDraw(size_t index, uint32_t start, uint32_t count) const {
    ASSERT_LT(index, Draws().size());
    const g::RecordedDraw& d = Draws()[index];
    EXPECT_EQ(d.kind, g::DrawKind::kIndexedVertices);
    EXPECT_EQ(d.primitive, 4u);  // triangle list
    EXPECT_EQ(d.base_vertex, 0);
    EXPECT_EQ(d.start, start);
    EXPECT_EQ(d.count, count);
  }

  // Appends a quad through the batch with a marker in its first corner's colour.
  bool AppendMarkedQuad(uint32_t marker) {
    const vdk::GuestPtr<SpriteQuad> quad = NextSpriteQuad();
    if (!quad) return false;
    quad->corner[0].colour = marker;
    return true;
  }

  uint32_t device_ = 0;
  uint32_t upload_result_ = 0;
  int materials_ = 0;
  int view_projection_uploads_ = 0;
  int world_uploads_ = 0;
  std::vector<uint32_t> uploads_;
  std::vector<uint32_t> applied_;
  std::vector<uint32_t> advanced_;
};

TEST_F(SpriteBatchTest, QuadIndicesRepeatTheQuadPatternAndWrapAtSixteenBits) {
  const uint32_t one = kCreateQuadIndexBuffer(1);
  ASSERT_NE(one, 0u);
  const uint32_t data = BufferData(one);
  const uint16_t expected[24] = {0, 1, 2, 0, 2, 3, 4,  5,  6,  4,  6,  7,
                                 8, 9, 10, 8, 10, 11, 12, 13, 14, 12, 14, 15};
  for (uint32_t i = 0; i < 24; ++i) EXPECT_EQ(ReadU16(data + 2 * i), expected[i]) << i;
  EXPECT_EQ(ReadU32(one + 20), 48u) << "48 bytes for one unit";

  // 4,100 units give 16,400 quads: quad 16,383 ends at 65,535, quad 16,384 starts again at 0.
  const uint32_t many = kCreateQuadIndexBuffer(4100);
  ASSERT_NE(many, 0u);
  const uint32_t at = BufferData(many);
  const uint16_t last[6] = {65532, 65533, 65534, 65532, 65534, 65535};
  const uint16_t wrapped[6] = {0, 1, 2, 0, 2, 3};
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(ReadU16(at + 2 * (6 * 16383 + i)), last[i]);
    EXPECT_EQ(ReadU16(at + 2 * (6 * 16384 + i)), wrapped[i]);
  }
}

TEST_F(SpriteBatchTest, BuffersWhoseByteLengthWouldWrapAreRefused) {
  // 48 x 0x05555556 and 24 x 0x0AAAAAAB wrap to 32 and 8 bytes: a buffer of that size would be
  // written far past its end.
  EXPECT_EQ(kCreateQuadIndexBuffer(0x05555556), 0u);
  EXPECT_EQ(kCreateQuadIndexBuffer(0xFFFFFFFF), 0u);
  EXPECT_EQ(CreateSpriteVertexBuffer(0x0AAAAAAB), 0u);
  EXPECT_EQ(CreateSpriteVertexBuffer(0xFFFFFFFF), 0u);
}

TEST_F(SpriteBatchTest, BatchesAcrossTheBufferSwitch) {
  ASSERT_EQ(Slot(), 0u);
  kResetSpriteBatch();
  EXPECT_EQ(Slot(), 1u);

  // Frame A, slot 1: the first opener makes the slot's buffer, the index buffer and a material.
  kOpenSpriteBatch();
  EXPECT_EQ(uploads_, std::vector<uint32_t>{0}) << "the identity world matrix, kind 0";
  const uint32_t buffer1 = SlotBuffer(1);
  ASSERT_NE(buffer1, 0u);
  EXPECT_EQ(SlotBuffer(0), 0u);
  EXPECT_EQ(ReadU32(buffer1 + 20), 720000u) << "30,000 vertices of 24 bytes";
  const uint32_t indices_a = ReadU32(kIndexBufferWord);
  ASSERT_NE(indices_a, 0u);
  EXPECT_EQ(materials_, 1);
  EXPECT_EQ(WritePointer(), BufferData(buffer1));

  ASSERT_TRUE(AppendMarkedQuad(0xA1));
  ASSERT_TRUE(AppendMarkedQuad(0xA2));
  FlushSpriteBatch();
  ExpectDraw(0, 0, 12);
  EXPECT_EQ(g::DeviceBoundState(device_)->streams[0].buffer, buffer1);
  EXPECT_EQ(g::DeviceBoundState(device_)->streams[0].stride, 24u);
  EXPECT_EQ(g::DeviceBoundState(device_)->indices, indices_a);
  // The pointer stays: the next quad follows the drawn ones, and only it is drawn next.
  ASSERT_TRUE(AppendMarkedQuad(0xA3));
  FlushSpriteBatch();
  ExpectDraw(1, 12, 6);
  EXPECT_EQ(ReadU32(BufferData(buffer1) + 96 * 2 + 12), 0xA3u);
  // A flush with nothing pending draws nothing.
  FlushSpriteBatch();
  EXPECT_EQ(Draws().size(), 2u);

  // The reset selects slot 0 and leaves no buffer open: a quad appended before the next opener
  // is not written (through the old pointer it would land past slot 1's written vertices).
  kResetSpriteBatch();
  EXPECT_EQ(Slot(), 0u);
  EXPECT_EQ(WritePointer(), 0u);
  EXPECT_FALSE(AppendMarkedQuad(0xBAD));
  EXPECT_EQ(ReadU32(BufferData(buffer1) + 96 * 3 + 12), 0u);

  // Frame B, slot 0: its own buffer, with a new index buffer and material; writing from its start.
  kOpenSpriteBatch();
  const uint32_t buffer0 = SlotBuffer(0);
  ASSERT_NE(buffer0, 0u);
  EXPECT_NE(buffer0, buffer1);
  EXPECT_EQ(SlotBuffer(1), buffer1);
  EXPECT_NE(ReadU32(kIndexBufferWord), indices_a);
  EXPECT_EQ(materials_, 2);
  ASSERT_TRUE(AppendMarkedQuad(0xB1));
  FlushSpriteBatch();
  ExpectDraw(2, 0, 6);
  EXPECT_EQ(g::DeviceBoundState(device_)->streams[0].buffer, buffer0);
  EXPECT_EQ(ReadU32(BufferData(buffer0) + 12), 0xB1u);
  EXPECT_EQ(ReadU32(BufferData(buffer1) + 12), 0xA1u) << "slot 1's vertices are not rewritten";

  // Frame C, slot 1 again: nothing is made anew; writing starts at the buffer's start.
  kResetSpriteBatch();
  EXPECT_EQ(Slot(), 1u);
  const uint32_t indices_b = ReadU32(kIndexBufferWord);
  kOpenSpriteBatch();
  EXPECT_EQ(SlotBuffer(1), buffer1);
  EXPECT_EQ(ReadU32(kIndexBufferWord), indices_b);
  EXPECT_EQ(materials_, 2);
  EXPECT_EQ(WritePointer(), BufferData(buffer1));
  ASSERT_TRUE(AppendMarkedQuad(0xC1));
  FlushSpriteBatch();
  ExpectDraw(3, 0, 6);
  EXPECT_EQ(g::DeviceBoundState(device_)->streams[0].buffer, buffer1);
}

TEST_F(SpriteBatchTest, AFailedUploadOpensNothing) {
  upload_result_ = 0x80004005;
  kOpenSpriteBatch();
  EXPECT_EQ(SlotBuffer(0), 0u);
  EXPECT_EQ(WritePointer(), 0u);
  EXPECT_FALSE(AppendMarkedQuad(1));
}

TEST_F(SpriteBatchTest, AppendingStopsAtTheBuffersLastVertex) {
  kOpenSpriteBatch();
  const uint32_t data = BufferData(SlotBuffer(0));
  for (uint32_t q = 0; q < 7500; ++q) ASSERT_TRUE(AppendMarkedQuad(q)) << q;
  const uint32_t full = WritePointer();
  EXPECT_EQ(full, data + 720000);
  EXPECT_FALSE(AppendMarkedQuad(0xDEAD));
  EXPECT_EQ(WritePointer(), full);
  FlushSpriteBatch();
  ExpectDraw(0, 0, 45000);
}

TEST_F(SpriteBatchTest, FacingParticlesFillAFullBufferAndNoMore) {
  // 8,000 visible particles: the 7,500 that fit are drawn, the buffer is never overrun.
  for (uint32_t i = 0; i < 8000; ++i) PlantParticle(i, 1.0f, 2.0f, 3.0f, 128.0f, false);
  kOpenSpriteBatch();
  const uint32_t buffer = SlotBuffer(0);
  kDrawFacingParticleSprites(kView, kParticles, 8000, kSourceMaterial, 1.0f, 1.0f);
  EXPECT_EQ(WritePointer(), BufferData(buffer) + 720000);
  ASSERT_EQ(Draws().size(), 1u);
  ExpectDraw(0, 0, 45000);
  // A second drawer in the same frame finds the buffer full and draws nothing.
  kDrawFacingParticleSprites(kView, kParticles, 1, kSourceMaterial, 1.0f, 1.0f);
  EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(SpriteBatchTest, FacingParticlesCornersAlphaAndHiddenOnes) {
  struct Case {
    float alpha;
    uint32_t alpha_byte;
  };
  const Case cases[] = {{255.9f, 255},
                        {256.0f, 0},
                        {-1.0f, 255},
                        {std::numeric_limits<float>::quiet_NaN(), 0},
                        {1.0e30f, 255}};
  uint32_t index = 0;
  for (const Case& c : cases) {
    PlantParticle(index++, 0.0f, 0.0f, 0.0f, c.alpha, false);
    PlantParticle(index++, 9.0f, 9.0f, 9.0f, 10.0f, true);  // hidden: no vertices
  }
  kOpenSpriteBatch();
  const uint32_t data = BufferData(SlotBuffer(0));
  kDrawFacingParticleSprites(kView, kParticles, index, kSourceMaterial, 2.0f, 3.0f);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), kSourceMaterial);
  EXPECT_EQ(applied_, std::vector<uint32_t>{kSourceMaterial});
  EXPECT_EQ(view_projection_uploads_, 0) << "the facing drawer uploads nothing";
  EXPECT_EQ(ReadU32(kWork + 0x10000 - 4), 0u);
  ASSERT_EQ(Draws().size(), 1u);
  ExpectDraw(0, 0, 30);  // five quads
  const float corners[4][5] = {{-2, -3, 0, 1, 1}, {2, -3, 0, 0, 1}, {2, 3, 0, 0, 0}, {-2, 3, 0, 1, 0}};
  for (uint32_t q = 0; q < 5; ++q) {
    for (uint32_t k = 0; k < 4; ++k) {
      const Vertex v = ReadVertex(data + 96 * q + 24 * k);
      EXPECT_EQ(v.x, corners[k][0]);
      EXPECT_EQ(v.y, corners[k][1]);
      EXPECT_EQ(v.z, corners[k][2]);
      EXPECT_EQ(v.u, corners[k][3]);
      EXPECT_EQ(v.v, corners[k][4]);
      EXPECT_EQ(v.colour, 0x00FFFFFFu | (cases[q].alpha_byte << 24)) << q;
    }
  }
}

TEST_F(SpriteBatchTest, ThreeParticlesAreOneDrawOfEighteenIndices) {
  for (uint32_t i = 0; i < 3; ++i) PlantParticle(i, 1.0f * i, 0.0f, 0.0f, 255.0f, false);
  kOpenSpriteBatch();
  kDrawFacingParticleSprites(kView, kParticles, 3, kSourceMaterial, 1.0f, 1.0f);
  ASSERT_EQ(Draws().size(), 1u);
  ExpectDraw(0, 0, 18);
  // Without an open buffer (after the reset) a drawer writes and draws nothing.
  kResetSpriteBatch();
  kDrawFacingParticleSprites(kView, kParticles, 3, kSourceMaterial, 1.0f, 1.0f);
  EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(SpriteBatchTest, OrientedParticlesUseTheirOwnAxes) {
  constexpr uint32_t kOriented = kParticles;
  PlantFloat(kOriented + 0, 10.0f);
  PlantFloat(kOriented + 4, 20.0f);
  PlantFloat(kOriented + 8, 30.0f);
  PlantFloat(kOriented + 80, 1.0f);   // axis A
  PlantFloat(kOriented + 88, 0.5f);
  PlantFloat(kOriented + 96 + 4, 2.0f);  // axis B
  PlantFloat(kOriented + 128, 64.0f);
  PlantU32(kOriented + 144 + 132, 1);  // the second record is hidden
  // The unused words after the position and after each axis count for nothing.
  for (uint32_t unused : {12u, 92u, 108u}) PlantU32(kOriented + unused, 0x7F800001u);
  kOpenSpriteBatch();
  const uint32_t data = BufferData(SlotBuffer(0));
  kDrawOrientedParticleSprites(0, kOriented, 2, kSourceMaterial, 0.0f, 0.0f);
  ASSERT_EQ(Draws().size(), 1u);
  ExpectDraw(0, 0, 6);
  const float expected[4][3] = {{9, 18, 29.5f}, {11, 18, 30.5f}, {11, 22, 30.5f}, {9, 22, 29.5f}};
  for (uint32_t k = 0; k < 4; ++k) {
    const Vertex v = ReadVertex(data + 24 * k);
    EXPECT_EQ(v.x, expected[k][0]);
    EXPECT_EQ(v.y, expected[k][1]);
    EXPECT_EQ(v.z, expected[k][2]);
    EXPECT_EQ(v.colour, 0x40FFFFFFu);
  }
}

TEST_F(SpriteBatchTest, AxialParticlesRunAlongTheFirstDirection) {
  PlantParticle(0, 0.0f, 0.0f, 0.0f, 255.0f, false);
  PlantFloat(kParticles + 16, 0.0f);  // direction (0, 2, 0): unit (0, 1, 0)
  PlantFloat(kParticles + 20, 2.0f);
  PlantFloat(kParticles + 24, 0.0f);
  PlantParticle(1, 5.0f, 0.0f, 0.0f, 255.0f, false);
  kOpenSpriteBatch();
  const uint32_t data = BufferData(SlotBuffer(0));
  kDrawAxialParticleSprites(kView, kParticles, 2, kSourceMaterial, 4.0f, 3.0f);
  EXPECT_EQ(view_projection_uploads_, 1);
  EXPECT_EQ(ReadU32(kStateCache + 64), kVertexShader);
  EXPECT_EQ(ReadU32(kStateCache + 72), kDeclaration);
  EXPECT_EQ(g::DeviceBoundState(device_)->vertex_shader, kVertexShader);
  EXPECT_EQ(g::DeviceBoundState(device_)->declaration, kDeclaration);
  EXPECT_EQ(ReadU32(0x82CDF800 + 20), 2u) << "the axial count";
  // Depth direction (0, 0, -1); up = (0, 1, 0) x 3; right = unit((0, 1, 0) x (0, 0, -1)) x 4.
  EXPECT_EQ(ReadFloat(kAxisUp + 0), 0.0f);
  EXPECT_EQ(ReadFloat(kAxisUp + 4), 3.0f);
  EXPECT_EQ(ReadFloat(kAxisUp + 8), 0.0f);
  EXPECT_EQ(ReadFloat(kAxisRight + 0), -4.0f);
  EXPECT_EQ(ReadFloat(kAxisRight + 4), 0.0f);
  EXPECT_EQ(ReadFloat(kAxisRight + 8), 0.0f);
  ExpectDraw(0, 0, 12);
  // The second particle's corner 0: (5, 0, 0) - (-4, 0, 0) - (0, 3, 0).
  const Vertex v = ReadVertex(data + 96 + 0);
  EXPECT_EQ(v.x, 9.0f);
  EXPECT_EQ(v.y, -3.0f);
  EXPECT_EQ(v.z, 0.0f);
}

TEST_F(SpriteBatchTest, CameraFacingBatchCopiesTheMaterialAndTakesTheCameraAxes) {
  for (uint32_t i = 0; i < 392; i += 4) PlantU32(kSourceMaterial + i, 0x1000 + i);
  PlantFloat(kSourceMaterial + 148, 0.25f);  // the stage-0 offset pair
  PlantFloat(kSourceMaterial + 152, -0.5f);
  PlantU32(kContext + 0x5A644, kSourceMaterial);
  PlantFloat(kCamera + 4 + 4, 0.0f);  // the camera turned: x axis (0, 1, 0), y axis (-1, 0, 0)
  PlantFloat(kCamera + 4 + 8, 1.0f);
  PlantFloat(kCamera + 4 + 20, -1.0f);
  PlantFloat(kCamera + 4 + 24, 0.0f);
  PlantU32(kCamera + 4, 5);
  BeginCameraFacingQuadBatch(0, 0, 0, kView, 2.0f, 3.0f);
  const uint32_t copy = ReadU32(0x82CDF800 + 8);
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), copy);
  for (uint32_t i = 0; i < 392; i += 4) {
    if (i == 148 || i == 152) continue;
    EXPECT_EQ(ReadU32(copy + i), 0x1000 + i) << i;
  }
  EXPECT_EQ(ReadFloat(copy + 148), 0.0f);
  EXPECT_EQ(ReadFloat(copy + 152), 0.0f);
  EXPECT_EQ(ReadFloat(kSourceMaterial + 148), 0.25f) << "the source is untouched";
  EXPECT_EQ(applied_, std::vector<uint32_t>{copy});
  EXPECT_EQ(world_uploads_, 1);
  EXPECT_EQ(ReadU32(kStateCache + 64), kVertexShader);
  EXPECT_EQ(ReadU32(0x82CDF800 + 16), kCamera);
  // The inverse of the turned camera: first row (0, -1, 0), second row (1, 0, 0).
  EXPECT_EQ(ReadFloat(kAxisRight + 0), 0.0f);
  EXPECT_EQ(ReadFloat(kAxisRight + 4), -2.0f);
  EXPECT_EQ(ReadFloat(kAxisUp + 0), 3.0f);
  EXPECT_EQ(ReadFloat(kAxisUp + 4), 0.0f);
  EXPECT_EQ(WritePointer(), BufferData(SlotBuffer(0)));
  EXPECT_EQ(materials_, 1);

  // Forgotten buffers are made anew, with a new index buffer and a new material.
  const uint32_t buffer = SlotBuffer(0);
  const uint32_t indices = ReadU32(kIndexBufferWord);
  ForgetEffectBuffers();
  EXPECT_EQ(SlotBuffer(0), 0u);
  EXPECT_EQ(ReadU32(kIndexBufferWord), 0u);
  PlantU32(kContext + 0x5A644, kSourceMaterial);
  BeginCameraFacingQuadBatch(0, 0, 0, kView, 2.0f, 3.0f);
  EXPECT_NE(SlotBuffer(0), 0u);
  EXPECT_NE(SlotBuffer(0), buffer);
  EXPECT_NE(ReadU32(kIndexBufferWord), 0u);
  EXPECT_NE(ReadU32(kIndexBufferWord), indices);
  EXPECT_EQ(materials_, 2);
}

TEST_F(SpriteBatchTest, ForgottenBuffersLeaveNothingOpenForWriting) {
  PlantParticle(0, 1.0f, 2.0f, 3.0f, 255.0f, false);
  kOpenSpriteBatch();
  const uint32_t old_data = BufferData(SlotBuffer(0));
  ForgetEffectBuffers();
  // A drawer that does not open the batch finds no buffer: nothing is written into the forgotten
  // buffer and nothing is drawn from the empty slot.
  EXPECT_EQ(WritePointer(), 0u);
  EXPECT_FALSE(AppendMarkedQuad(0xBAD));
  kDrawFacingParticleSprites(kView, kParticles, 1, kSourceMaterial, 1.0f, 1.0f);
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(ReadU32(old_data + 12), 0u);
  // The next opener makes a new buffer and writing goes on there.
  kOpenSpriteBatch();
  ASSERT_NE(SlotBuffer(0), 0u);
  EXPECT_EQ(WritePointer(), BufferData(SlotBuffer(0)));
  kDrawFacingParticleSprites(kView, kParticles, 1, kSourceMaterial, 1.0f, 1.0f);
  ExpectDraw(0, 0, 6);
}

TEST_F(SpriteBatchTest, AxialDrawerMakesTheEmptySlotsBuffersButOpensNone) {
  PlantParticle(0, 0.0f, 0.0f, 0.0f, 255.0f, false);
  PlantFloat(kParticles + 20, 1.0f);
  // No batch material yet: the drawer makes the slot's buffers and one material.
  kDrawAxialParticleSprites(kView, kParticles, 1, kSourceMaterial, 1.0f, 1.0f);
  const uint32_t indices = ReadU32(kIndexBufferWord);
  EXPECT_NE(SlotBuffer(0), 0u);
  EXPECT_NE(indices, 0u);
  EXPECT_EQ(materials_, 1);
  EXPECT_EQ(WritePointer(), 0u) << "the drawer does not open the batch";
  EXPECT_TRUE(Draws().empty());
  // The other slot: its buffer and a new index buffer, the batch material kept.
  kResetSpriteBatch();
  kDrawAxialParticleSprites(kView, kParticles, 1, kSourceMaterial, 1.0f, 1.0f);
  EXPECT_NE(SlotBuffer(1), 0u);
  EXPECT_NE(ReadU32(kIndexBufferWord), indices);
  EXPECT_EQ(materials_, 1);
  EXPECT_TRUE(Draws().empty());
}

TEST_F(SpriteBatchTest, AxialUnitDirectionSumsItsSquaresFused) {
  // A direction whose length differs in the last bit when the squares are summed unfused (or
  // fused in the other order).
  const float u[3] = {0x1.00068ep+0f, 0x1.666a76p-1f, 0x1.333538p-2f};
  PlantParticle(0, 0.0f, 0.0f, 0.0f, 255.0f, false);
  for (uint32_t k = 0; k < 3; ++k) PlantFloat(kParticles + 16 + 4 * k, u[k]);
  kDrawAxialParticleSprites(kView, kParticles, 1, kSourceMaterial, 1.0f, 1.0f);
  const float sum = std::fma(u[2], u[2], std::fma(u[1], u[1], u[0] * u[0]));
  const float s = 1.0f / std::sqrt(sum);
  const float plain = 1.0f / std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  ASSERT_NE(s, plain) << "the direction no longer tells the sums apart";
  for (uint32_t k = 0; k < 3; ++k)
    EXPECT_EQ(std::bit_cast<uint32_t>(ReadFloat(kAxisUp + 4 * k)),
              std::bit_cast<uint32_t>(u[k] * s))
        << k;
}

TEST_F(SpriteBatchTest, DistanceFromTheViewer) {
  PlantTranslation(kViewTransform, 1.0f, 2.0f, 3.0f);  // the viewer at (-1, -2, -3)
  PlantFloat(kPoint, 2.0f);
  PlantFloat(kPoint + 4, 2.0f);
  PlantFloat(kPoint + 8, 9.0f);
  PlantU32(0x82CDF800 + 24, 7);
  PlantU32(0x82CDF800 + 28, 7);
  EXPECT_EQ(DistanceFromViewer(kPoint), 13.0f);
  EXPECT_EQ(ReadU32(0x82CDF800 + 24), 10000u);
  EXPECT_EQ(ReadU32(0x82CDF800 + 28), 0u);
}

TEST_F(SpriteBatchTest, NoViewerTransformOrNoPointGivesDistanceZero) {
  PlantFloat(kPoint, 2.0f);
  struct Case {
    uint32_t view, object, point;
  };
  for (const Case c : {Case{0, kObjectTransform, kPoint}, Case{kViewTransform, 0, kPoint},
                       Case{kViewTransform, kObjectTransform, 0},
                       Case{kViewTransform, kObjectTransform, 0x24}}) {
    PlantU32(kContext + 0x5A594, c.view);
    PlantU32(kContext + 0x5A598, c.object);
    PlantU32(0x82CDF800 + 24, 7);
    EXPECT_EQ(DistanceFromViewer(c.point), 0.0f) << c.view << " " << c.object << " " << c.point;
    EXPECT_EQ(ReadU32(0x82CDF800 + 24), 10000u);
  }
}

TEST_F(SpriteBatchTest, UpdateMaterialAnimatesOnlyMaterialsOfTwoOrMoreFrames) {
  EXPECT_EQ(kUpdateMaterialAndGetTexture(0), 0u);
  PlantU32(kSourceMaterial + 104, 0x7E000000);  // the stage-0 texture
  PlantU32(kSourceMaterial + 80, 1);            // one frame
  PlantU32(kContext + 0x5A644, 0x1234);
  EXPECT_EQ(kUpdateMaterialAndGetTexture(kSourceMaterial), 0x7E000000u);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), 0x1234u);
  EXPECT_TRUE(advanced_.empty());
  PlantU32(kSourceMaterial + 80, 2);
  EXPECT_EQ(kUpdateMaterialAndGetTexture(kSourceMaterial), 0x7E000000u);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), kSourceMaterial);
  EXPECT_EQ(advanced_, std::vector<uint32_t>{kSourceMaterial});
}

// Point records of 80 bytes: position +0, fin base +16, active +36, direction +48.

class PointListTest : public SpriteBatchTest {
 protected:
  void Plant(uint32_t index, const float (&p)[3], const float (&a)[3], const float (&b)[3],
             uint32_t active) {
    const uint32_t at = kParticles + 80 * index;
    for (uint32_t k = 0; k < 3; ++k) {
      PlantFloat(at + 4 * k, p[k]);
      PlantFloat(at + 16 + 4 * k, a[k]);
      PlantFloat(at + 48 + 4 * k, b[k]);
    }
    PlantU32(at + 36, active);
  }
};

TEST_F(PointListTest, SpritesThenFinsOfTheActivePoints) {
  constexpr uint32_t kFin = kSourceMaterial, kSprite = kSourceMaterial + 0x400;
  Plant(0, {1, 2, 3}, {1, 0, 0}, {1, 0, 0}, 1);
  Plant(1, {50, 50, 50}, {1, 0, 0}, {1, 0, 0}, 0);  // inactive: skipped in both passes
  Plant(2, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 7);     // direction along the fixed axis: no spread
  kDrawPointListQuads(kView, kParticles, 3, kFin, kSprite, 2.0f, 0.5f);
  EXPECT_EQ(applied_, (std::vector<uint32_t>{kSprite, kFin}));
  EXPECT_EQ(ReadU32(kContext + 0x5A644), kFin) << "the fin material stays current";
  ASSERT_EQ(Draws().size(), 2u);
  ExpectDraw(0, 0, 12);   // two sprites
  ExpectDraw(1, 12, 24);  // two fins for each of the two points

  const uint32_t data = BufferData(SlotBuffer(0));
  // The first sprite: p -/+ r -/+ u with r = (2, 0, 0), u = (0, 0.5, 0).
  const float sprite[4][5] = {
      {-1, 1.5f, 3, 1, 1}, {3, 1.5f, 3, 0, 1}, {3, 2.5f, 3, 0, 0}, {-1, 2.5f, 3, 1, 0}};
  for (uint32_t k = 0; k < 4; ++k) {
    const Vertex v = ReadVertex(data + 24 * k);
    EXPECT_EQ(v.x, sprite[k][0]);
    EXPECT_EQ(v.y, sprite[k][1]);
    EXPECT_EQ(v.z, sprite[k][2]);
    EXPECT_EQ(v.u, sprite[k][3]);
    EXPECT_EQ(v.v, sprite[k][4]);
    EXPECT_EQ(v.colour, 0xFFFFFFFFu);
  }
  // The first point's fins: a = 2 x (1, 0, 0); o = 1 x 2 x ((1, 0, 0) x (0, 0, -1)) = (0, 2, 0);
  // h = 2 x -1 + rand() x (2 + 2) x 0 = -2.
  const float fins[8][3] = {{-1, 2, 3}, {3, 2, 3}, {3, 4, 1},  {-1, 4, 1},
                            {-1, 2, 3}, {3, 2, 3}, {3, 0, 1},  {-1, 0, 1}};
  for (uint32_t k = 0; k < 8; ++k) {
    const Vertex v = ReadVertex(data + 96 * 2 + 24 * k);
    EXPECT_EQ(v.x, fins[k][0]) << k;
    EXPECT_EQ(v.y, fins[k][1]) << k;
    EXPECT_EQ(v.z, fins[k][2]) << k;
  }
  // The second point's two fins coincide: o is zero.
  for (uint32_t k = 0; k < 4; ++k) {
    const Vertex a = ReadVertex(data + 96 * 4 + 24 * k);
    const Vertex b = ReadVertex(data + 96 * 5 + 24 * k);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
  }
}

TEST_F(PointListTest, FinHeightsDrawOneRandPerActivePoint) {
  PlantFloat(0x82009F18, 0x1p-15f);  // rand() x 2^-15
  Plant(0, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, 1);
  Plant(1, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0);  // inactive: draws no rand()
  Plant(2, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, 1);
  const uint32_t seed = vdk::crt::RandSeed();
  vdk::crt::Srand(1);  // rand() gives 41, then 18467
  kDrawPointListQuads(kView, kParticles, 3, kSourceMaterial, kSourceMaterial, 2.0f, 0.5f);
  ASSERT_EQ(Draws().size(), 2u);
  ExpectDraw(1, 12, 24);
  // h = 2 x -1 + rand() x (2 - 2 x -1) x 2^-15: -2 + 41 / 8192, then -2 + 18467 / 8192.
  const float heights[2] = {-16343.0f / 8192.0f, 2083.0f / 8192.0f};
  const uint32_t data = BufferData(SlotBuffer(0));
  for (uint32_t point = 0; point < 2; ++point) {
    for (uint32_t fin = 0; fin < 2; ++fin) {
      const uint32_t quad = data + 96 * (2 + 2 * point + fin);
      EXPECT_EQ(ReadVertex(quad + 24 * 0).z, 0.0f);
      EXPECT_EQ(ReadVertex(quad + 24 * 1).z, 0.0f);
      EXPECT_EQ(ReadVertex(quad + 24 * 2).z, heights[point]) << point << fin;
      EXPECT_EQ(ReadVertex(quad + 24 * 3).z, heights[point]) << point << fin;
    }
  }
  EXPECT_EQ(vdk::crt::Rand(), 6334) << "two rand() calls in all";
  vdk::crt::Srand(seed);
}

TEST_F(PointListTest, PassesStopAtAFullBufferWithWholeFinPairs) {
  struct Case {
    uint32_t points;
    std::vector<std::pair<uint32_t, uint32_t>> draws;  // start, count
    uint32_t vertices;
  };
  // 7,501 sprites fill the buffer: no fin is written. 3,751 sprites leave room for 3,749 quads:
  // 1,874 whole fin pairs, the last quad of room unused.
  const Case cases[] = {{7501, {{0, 45000}}, 30000}, {3751, {{0, 22506}, {22506, 22488}}, 29996}};
  for (const Case& c : cases) {
    for (uint32_t i = 0; i < c.points; ++i) Plant(i, {1, 2, 3}, {1, 0, 0}, {1, 0, 0}, 1);
    kResetSpriteBatch();
    const size_t before = Draws().size();
    kDrawPointListQuads(kView, kParticles, c.points, kSourceMaterial, kSourceMaterial, 2.0f, 0.5f);
    ASSERT_EQ(Draws().size() - before, c.draws.size()) << c.points;
    for (size_t d = 0; d < c.draws.size(); ++d)
      ExpectDraw(before + d, c.draws[d].first, c.draws[d].second);
    EXPECT_EQ(WritePointer(), BufferData(SlotBuffer(Slot())) + 24 * c.vertices) << c.points;
  }
}

TEST_F(PointListTest, NoBufferNoQuads) {
  Plant(0, {1, 2, 3}, {1, 0, 0}, {1, 0, 0}, 1);
  upload_result_ = 0x80004005;  // the opener opens nothing
  kDrawPointListQuads(kView, kParticles, 1, kSourceMaterial, kSourceMaterial, 2.0f, 0.5f);
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(SlotBuffer(0), 0u);
}

class JaggedBeamTest : public SpriteBatchTest {
 protected:
  void PlantPoints(const float (&start)[3], const float (&end)[3]) {
    for (uint32_t k = 0; k < 3; ++k) {
      PlantFloat(kStart + 4 * k, start[k]);
      PlantFloat(kEnd + 4 * k, end[k]);
    }
  }
  // The n-th vertex written into slot 0's buffer.
  Vertex BeamVertex(uint32_t n) const { return ReadVertex(BufferData(SlotBuffer(0)) + 24 * n); }
  void ExpectAt(uint32_t n, const float (&p)[3]) const {
    const Vertex v = BeamVertex(n);
    EXPECT_EQ(v.x, p[0]) << n;
    EXPECT_EQ(v.y, p[1]) << n;
    EXPECT_EQ(v.z, p[2]) << n;
  }

  static constexpr uint32_t kStart = kPoint;
  static constexpr uint32_t kEnd = kPoint + 16;
  static constexpr uint32_t kMaterial = kSourceMaterial;
};

TEST_F(JaggedBeamTest, TwoCallsDrawThirteenQuadsEachFromIndices0And78) {
  PlantPoints({0, 0, 0}, {7, 14, 28});
  kDrawJaggedBeam(kView, kEnd, kPoint, kMaterial, 1.0f);
  kDrawJaggedBeam(kView, kEnd, kPoint, kMaterial, 1.0f);
  ASSERT_EQ(Draws().size(), 2u);
  ExpectDraw(0, 0, 78);
  ExpectDraw(1, 78, 78);
  EXPECT_EQ(applied_, (std::vector<uint32_t>{kMaterial, kMaterial}));
  EXPECT_EQ(ReadU32(kContext + 0x5A644), kMaterial) << "the beam's material stays current";
  EXPECT_EQ(uploads_, (std::vector<uint32_t>{0, 0})) << "the identity world matrix, kind 0";
  EXPECT_EQ(materials_, 1) << "the batch material made once";
  EXPECT_EQ(SlotBuffer(1), 0u);
  EXPECT_EQ(WritePointer(), BufferData(SlotBuffer(0)) + 24 * 104);
}

TEST_F(JaggedBeamTest, JointsAndBranchesWithoutRandomOffsets) {
  // rand() scaled to nothing and a zero half width: every corner is its joint; the inner joints
  // move by -amp in x and y, the branch tips lie at the joint plus the low bound in x, y and z.
  PlantPoints({0, 0, 0}, {7, 14, 28});
  kDrawJaggedBeam(kView, kEnd, kStart, kMaterial, 0.0f);
  ASSERT_EQ(Draws().size(), 1u);
  const float amp = std::sqrt(1029.0f) * 0.1f;
  const float lo = amp * -0.5f;
  float prev[3] = {0, 0, 0};
  float base[3] = {0, 0, 0};
  const float step[3] = {7.0f * (1.0f / 7.0f), 14.0f * (1.0f / 7.0f), 28.0f * (1.0f / 7.0f)};
  uint32_t n = 0;
  for (uint32_t i = 0; i < 7; ++i) {
    float next[3];
    for (uint32_t k = 0; k < 3; ++k) next[k] = base[k] = base[k] + step[k];
    if (i != 6) {
      next[0] = next[0] + (0.0f - amp);
      next[1] = next[1] + (0.0f - amp);
    }
    ExpectAt(n, prev);
    ExpectAt(n + 1, prev);
    ExpectAt(n + 2, next);
    ExpectAt(n + 3, next);
    n += 4;
    if (i != 6) {
      const float tip[3] = {next[0] + lo + 0.0f, next[1] + lo + 0.0f, next[2] + lo + 0.0f};
      ExpectAt(n, next);
      ExpectAt(n + 1, next);
      ExpectAt(n + 2, tip);
      ExpectAt(n + 3, tip);
      n += 4;
    }
    for (uint32_t k = 0; k < 3; ++k) prev[k] = next[k];
  }
  EXPECT_EQ(n, 52u);
  const float last[3] = {7, 14, 28};
  ExpectAt(50, last);
  // Texture corners of every quad: (0, 0), (1, 0), (1, 1), (0, 1); no alpha at all.
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (uint32_t q = 0; q < 13; ++q) {
    for (uint32_t c = 0; c < 4; ++c) {
      const Vertex v = BeamVertex(4 * q + c);
      EXPECT_EQ(v.u, uv[c][0]) << q << c;
      EXPECT_EQ(v.v, uv[c][1]) << q << c;
      EXPECT_EQ(v.colour, 0x00FFFFFFu) << q << c;
    }
  }
}

TEST_F(JaggedBeamTest, RandomAlphaJitterAndBranchesInTheirOrder) {
  // rand() as it is (scale 1): rand() gives 41, 18467, 6334, 26500, 19169, ... after srand(1).
  PlantFloat(0x82009F18, 1.0f);
  PlantPoints({0, 0, 0}, {7, 14, 28});
  const uint32_t seed = vdk::crt::RandSeed();
  vdk::crt::Srand(1);
  std::vector<float> r;
  for (int i = 0; i < 32; ++i) r.push_back(static_cast<float>(vdk::crt::Rand()));
  vdk::crt::Srand(1);
  kDrawJaggedBeam(kView, kEnd, kStart, kMaterial, 0.0f);
  EXPECT_EQ(static_cast<float>(vdk::crt::Rand()), r[31]) << "31 rand() calls in all";
  vdk::crt::Srand(seed);

  // a1 = 41 x 255 = 10455 (0xD7 in its low byte), a2 = 5227.5, truncated 5227 (0x6B).
  EXPECT_EQ(ReadFloat(kContext + 0x5A6CC), 10455.0f) << "the render alpha";
  for (uint32_t n = 0; n < 52; ++n) {
    const bool tip = n % 8 >= 6 && n < 48;  // the far corners of the six branch quads
    EXPECT_EQ(BeamVertex(n).colour, tip ? 0x6BFFFFFFu : 0xD7FFFFFFu) << n;
  }
  // The first joint: x from the second rand(), y from the third, each rand() x 2amp x 1 - amp;
  // its branch from the next three: lo + rand() x 1 x (hi - lo), z with (-amp - lo).
  const float amp = std::sqrt(1029.0f) * 0.1f;
  const float hi = amp * 0.5f, lo = amp * -0.5f;
  const float joint[3] = {1.0f + (r[1] * (amp + amp) * 1.0f - amp),
                          2.0f + (r[2] * (amp + amp) * 1.0f - amp), 4.0f};
  ExpectAt(2, joint);
  const float tip[3] = {joint[0] + lo + r[3] * 1.0f * (hi - lo),
                        joint[1] + lo + r[4] * 1.0f * (hi - lo),
                        joint[2] + lo + r[5] * 1.0f * (-amp - lo)};
  ExpectAt(6, tip);
  // Every joint keeps the z of the straight line.
  for (uint32_t i = 0; i < 7; ++i) {
    const uint32_t far_corner = 8 * i + 2;
    EXPECT_EQ(BeamVertex(far_corner).z, 4.0f * static_cast<float>(i + 1)) << i;
  }
}

TEST_F(JaggedBeamTest, ABeamNeverWritesPastAFullBuffer) {
  // 7,495 quads leave room for five of the beam's thirteen.
  kOpenSpriteBatch();
  for (uint32_t q = 0; q < 7495; ++q) ASSERT_TRUE(AppendMarkedQuad(q)) << q;
  FlushSpriteBatch();
  PlantPoints({0, 0, 0}, {7, 14, 28});
  kDrawJaggedBeam(kView, kEnd, kStart, kMaterial, 1.0f);
  ASSERT_EQ(Draws().size(), 2u);
  ExpectDraw(1, 6 * 7495, 30);
  EXPECT_EQ(WritePointer(), BufferData(SlotBuffer(0)) + 720000);
  // A further beam in the same frame finds no room and draws nothing.
  kDrawJaggedBeam(kView, kEnd, kStart, kMaterial, 1.0f);
  EXPECT_EQ(Draws().size(), 2u);
  EXPECT_EQ(WritePointer(), BufferData(SlotBuffer(0)) + 720000);
}

}  // namespace
}  // namespace tavo::render::geometry
