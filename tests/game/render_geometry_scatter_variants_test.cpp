// The scatter sprite variants through the sprite batch and the graphics stand-in: the passes'
// strided walks, the billboards' corners, texture corners and near fade, the sheet cells
// advancing per written point, the surface-aligned axes renewed per triangle, and a whole draw
// of a scatter part. (52-byte points: position +0, colour +16, state +32, first-of-triangle +33,
// normal +36; 24-byte sprite vertices.)

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/heap/allocation.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/scatter/scatter_internal.h"
#include "render/geometry/scatter/scatter_records.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace geometry = tavo::render::geometry;
namespace g = vdk::graphics;

constexpr uint32_t kDeviceCell = 0x829A45D0;
constexpr uint32_t kContextCell = 0x82C42194;
constexpr uint32_t kBufferSlots = 0x82B13DB8;
constexpr uint32_t kWritePointer = 0x82AABD70;
constexpr uint32_t kUploadMatrixTimesView = 0x821DA598;
constexpr uint32_t kUploadWorldViewProjection = 0x8220F850;
constexpr uint32_t kApplyImmediateStates = 0x821CE690;
constexpr uint32_t kCreateMaterialEntry = 0x821CBC70;

constexpr uint32_t kContext = 0x30000000;
constexpr uint32_t kWork = 0x30100000;
constexpr uint32_t kNewMaterials = kWork;
constexpr uint32_t kMaterial = kWork + 0x4000;
constexpr uint32_t kView = kWork + 0x5000;
constexpr uint32_t kCameraCell = kWork + 0x5100;
constexpr uint32_t kCamera = kWork + 0x5200;
constexpr uint32_t kViewTransform = kWork + 0x5400;
constexpr uint32_t kObjectTransform = kWork + 0x5500;
constexpr uint32_t kPoints = kWork + 0x10000;
constexpr uint32_t kMesh = kWork + 0x40000, kVertices = kWork + 0x40100, kUvs = kWork + 0x40200;
constexpr uint32_t kPart = kWork + 0x41000, kTriples = kWork + 0x41100;

struct Vertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

class ScatterVariantsTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Commit(kContext, 0x60000);
    Commit(kWork, 0x100000);
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DBC, -1.0f);
    device_ = CreateDevice();
    PlantU32(kDeviceCell, device_);
    PlantU32(kContextCell, kContext);
    PlantU32(kContext + 0x5A594, kViewTransform);
    PlantU32(kContext + 0x5A598, kObjectTransform);
    PlantU32(kContext + 0x5A644, kMaterial);
    PlantIdentity(kViewTransform);
    PlantIdentity(kObjectTransform);
    PlantU32(kView + 104, kCameraCell);
    PlantU32(kCameraCell, kCamera);
    PlantIdentity(kCamera + 4);
    geometry::kScatter->sprite_view = kView;
    PlantFloat(kMaterial + 4, 2.0f);  // sprite width and height
    PlantFloat(kMaterial + 8, 3.0f);
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kUploadMatrixTimesView, [](uint32_t, uint32_t, uint32_t) { return 0u; });
    RegisterDouble<void(uint32_t)>(kUploadWorldViewProjection, [](uint32_t) {});
    RegisterDouble<void()>(kApplyImmediateStates, [] {});
    RegisterDouble<void(uint32_t)>(kCreateMaterialEntry, [this](uint32_t cell) {
      PlantU32(cell, kNewMaterials + 0x200 * static_cast<uint32_t>(materials_++));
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
  void PlantPoint(uint32_t i, float x, float y, float z, float alpha, uint8_t state = 0,
                  uint8_t first = 0, float nx = 0, float ny = 0, float nz = 1) {
    const uint32_t at = kPoints + 52 * i;
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
    PlantFloat(at + 16, 1.0f);
    PlantFloat(at + 20, 0.5f);
    PlantFloat(at + 24, 0.0f);
    PlantFloat(at + 28, alpha);
    PlantU8(at + 32, state);
    PlantU8(at + 33, first);
    PlantFloat(at + 36, nx);
    PlantFloat(at + 40, ny);
    PlantFloat(at + 44, nz);
  }
  // The vertices written into slot 0's buffer so far.
  std::vector<Vertex> Written() const {
    std::vector<Vertex> out;
    const uint32_t buffer = ReadU32(kBufferSlots);
    if (buffer == 0) return out;
    const uint32_t data = ReadU32(buffer + 16);
    for (uint32_t at = data; at < ReadU32(kWritePointer); at += 24) {
      out.push_back({ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8), ReadU32(at + 12),
                     ReadFloat(at + 16), ReadFloat(at + 20)});
    }
    return out;
  }
  const std::vector<g::RecordedDraw>& Draws() const { return g::DeviceLog(device_)->draws; }

  void PlantScatterPart();

  uint32_t device_ = 0;
  int materials_ = 0;
};

TEST_F(ScatterVariantsTest, ThreePassesDrawEveryPointOnceAsCameraFacingQuads) {
  // Identity camera: right axis (2, 0, 0), up axis (0, 3, 0); far points keep their alpha.
  for (uint32_t i = 0; i < 9; ++i) PlantPoint(i, 10.0f * i, 0.0f, 10.0f, 1.0f);
  PlantU32(kMaterial + 80, 3);
  PlantU16(kMaterial + 90, 0x0006);
  geometry::kScatter->sheet_flag = 0;
  geometry::kScatter->aligned_flag = 0;
  geometry::DrawScatterPasses(kMaterial, kPoints, 9);
  const std::vector<Vertex> v = Written();
  ASSERT_EQ(v.size(), 36u);
  const uint32_t order[9] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
  for (uint32_t q = 0; q < 9; ++q) {
    SCOPED_TRACE(q);
    const float x = 10.0f * order[q];
    EXPECT_EQ(v[4 * q].x, x - 2.0f);
    EXPECT_EQ(v[4 * q].y, -3.0f);
    EXPECT_EQ(v[4 * q + 1].x, x + 2.0f);
    EXPECT_EQ(v[4 * q + 2].y, 3.0f);
    EXPECT_EQ(v[4 * q + 3].x, x - 2.0f);
    EXPECT_EQ(v[4 * q].u, 0.0f);
    EXPECT_EQ(v[4 * q].v, 0.0f);
    EXPECT_EQ(v[4 * q + 2].u, 1.0f);
    EXPECT_EQ(v[4 * q + 2].v, 1.0f);
    EXPECT_EQ(v[4 * q].colour, 0xFFFF7F00u);
  }
  EXPECT_EQ(Draws().size(), 3u);  // one batch per pass
}

TEST_F(ScatterVariantsTest, BillboardsFadeNearTheCamera) {
  // Identity camera: the view depth is z, its square d2.
  PlantPoint(0, 0.0f, 0.0f, 0.5f, 1.0f);  // d2 0.25: hidden
  PlantPoint(1, 0.0f, 0.0f, 1.5f, 1.0f);  // d2 2.25: faded
  PlantPoint(2, 0.0f, 0.0f, 9.0f, 1.0f);  // beyond the fade
  geometry::kScatter->pass_count = 1;
  geometry::DrawScatterBillboards(kMaterial, kPoints, 3);
  const std::vector<Vertex> v = Written();
  ASSERT_EQ(v.size(), 12u);
  const float faded = geometry::kNearFadeRate * ((2.25f - 1.0f) * 1.0f);
  EXPECT_EQ(v[0].colour >> 24, 0u);
  EXPECT_EQ(v[4].colour >> 24,
            static_cast<uint32_t>(static_cast<int32_t>(faded * geometry::kColourByteScale)));
  EXPECT_EQ(v[8].colour >> 24, 255u);
}

TEST_F(ScatterVariantsTest, SheetCellsAdvancePerWrittenPoint) {
  // 4 columns, 2 rows, 8 frames; the clock's frame: 10 x 0.5 = 5. The point of state 2 is skipped
  // and takes no frame.
  PlantFloat(kMaterial + 28, static_cast<float>(0x080204));
  geometry::kScatter->animation_clock = 0.5f;
  geometry::kScatter->pass_count = 1;
  for (uint32_t i = 0; i < 5; ++i) PlantPoint(i, 0, 0, 10, 1.0f, i == 1 ? 2 : 0);
  geometry::DrawScatterSheetBillboards(kMaterial, kPoints, 5);
  const std::vector<Vertex> v = Written();
  ASSERT_EQ(v.size(), 16u);
  const uint32_t frames[4] = {5, 6, 7, 0};
  for (uint32_t q = 0; q < 4; ++q) {
    SCOPED_TRACE(q);
    const float left = 0.25f * (frames[q] % 4);
    const float top = 1.0f - 0.5f * (frames[q] / 4);
    EXPECT_EQ(v[4 * q].u, left);
    EXPECT_EQ(v[4 * q].v, top - 0.5f);
    EXPECT_EQ(v[4 * q + 2].u, left + 0.25f);
    EXPECT_EQ(v[4 * q + 2].v, top);
  }
}

TEST_F(ScatterVariantsTest, AlignedSpritesTakeNewAxesWhereATriangleBegins) {
  // Triangle A (points 0, 1) faces up y, triangle B (points 2, 3) faces x; the camera looks
  // along -z. A: up (0, 3, 0), right (-2, 0, 0); B: up (3, 0, 0), right (0, 2, 0).
  geometry::kScatter->pass_count = 1;
  PlantPoint(0, 0, 0, 10, 1.0f, 0, 1, 0, 1, 0);
  PlantPoint(1, 5, 0, 10, 1.0f, 0, 0, 0, 1, 0);
  PlantPoint(2, 0, 5, 10, 1.0f, 0, 1, 1, 0, 0);
  PlantPoint(3, 5, 5, 10, 1.0f, 0, 0, 1, 0, 0);
  geometry::DrawScatterAlignedSprites(kMaterial, kPoints, 4);
  const std::vector<Vertex> v = Written();
  ASSERT_EQ(v.size(), 16u);
  // Corner 0 = P - right - up.
  EXPECT_EQ(v[4].x, 5.0f + 2.0f);
  EXPECT_EQ(v[4].y, -3.0f);
  EXPECT_EQ(v[8].x, -3.0f);
  EXPECT_EQ(v[8].y, 5.0f - 2.0f);
  EXPECT_EQ(v[12].x, 5.0f - 3.0f);
  EXPECT_EQ(v[12].y, 5.0f - 2.0f);
}

// One right triangle (0, 0), (4, 0), (0, 4) at depth 10, grid spacing 1: 15 sprites.
void ScatterVariantsTest::PlantScatterPart() {
  const float corners[3][2] = {{0, 0}, {4, 0}, {0, 4}};
  for (uint32_t k = 0; k < 3; ++k) {
    PlantFloat(kVertices + 12 * k, corners[k][0]);
    PlantFloat(kVertices + 12 * k + 4, corners[k][1]);
    PlantFloat(kVertices + 12 * k + 8, 10.0f);
    PlantFloat(kUvs + 8 * k, corners[k][0]);
    PlantFloat(kUvs + 8 * k + 4, corners[k][1]);
    PlantU16(kTriples + 2 * k, k);
  }
  PlantU32(kContext + 4, kMesh);
  PlantU32(kMesh, kVertices);
  PlantU16(kMesh + 36, 3);
  PlantU32(kPart, kMaterial);
  PlantU16(kPart + 4, 1);
  PlantU16(kPart + 6, 3);
  PlantU32(kPart + 12, kTriples);
  PlantU32(kPart + 16, kTriples);
  PlantU32(kPart + 24, kUvs);
  PlantU16(kMaterial + 90, 0x0006);
  PlantFloat(kMaterial + 20, 1.0f);
  PlantFloat(kMaterial + 24, 1.0f);
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610, [](uint32_t size, uint32_t) {
    return vdk::crt::Malloc(size);  // the part's cache, on the fixture's checking heap
  });
}

TEST_F(ScatterVariantsTest, AScatterPartIsDrawnAsOneBatchOfItsPoints) {
  PlantScatterPart();
  geometry::DrawScatterSprites(kPart);
  EXPECT_EQ(Written().size(), 60u);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].count, 90u);
  EXPECT_EQ(ReadU32(0x82CDF800 + 28), 15u);  // the drawn-point count
  EXPECT_NE(ReadU32(kPart + 44), 0u);         // the points cached on the part
}

TEST_F(ScatterVariantsTest, AQueuedItemIsDrawnWhereItsMatrixMovesIt) {
  // The item's part (+12) is drawn, not the argument's, moved by the translation of the item's
  // matrix (+20): 100 further away it lies beyond the maximum distance.
  PlantScatterPart();
  constexpr uint32_t kItem = kWork + 0x42000, kMatrix = kWork + 0x42200;
  PlantU32(kItem + 12, kPart);
  PlantU32(kItem + 20, kMatrix);
  for (uint32_t i = 0; i < 16; ++i) PlantFloat(kMatrix + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
  PlantFloat(kMatrix + 56, 100.0f);
  geometry::DrawScatterSpritesForItem(0x12345678, kItem);
  EXPECT_TRUE(Written().empty());
  EXPECT_EQ(ReadU32(kPart + 44), 0u);
  PlantFloat(kMatrix + 56, 5.0f);
  geometry::DrawScatterSpritesForItem(0x12345678, kItem);
  const std::vector<Vertex> v = Written();
  ASSERT_EQ(v.size(), 60u);
  EXPECT_EQ(ReadU32(kPart + 44) != 0, true);
}

}  // namespace

