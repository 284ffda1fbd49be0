// The mesh vertex routines over the render context: which arrays each of the six writes, the
// perspective projection by hand, the near test's markers, the jittered forms through a noise
// double, and meshes larger than the arrays.
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>

#include "render/resources/point_transforms_api.h"
#include "support/guest_test.h"

namespace tavo::render::resources {
namespace {

// Literal layout. The render context's pointer cell; in the context: +4 the current mesh,
// +0x27138 the view-space vertices (5000 of 16 bytes), +0x3A9B8 the screen-space vertices,
// +0x5A5F0 the object-to-view transform (kind, then 16 floats), +0x5A648 the current camera. The
// mesh: +0 its positions, +36 its signed 16-bit vertex count. The camera: +96 near distance,
// +104 focal factor, +108/+112 horizontal and vertical scales, +120/+124 the centre.
constexpr uint32_t kContextCell = 0x82C42194;
constexpr uint32_t kContext = 0x82700000;
constexpr uint32_t kView = kContext + 0x27138, kScreen = kContext + 0x3A9B8;
constexpr uint32_t kMatrix = kContext + 0x5A5F0 + 4;
constexpr uint32_t kMesh = 0x82600000, kCamera = 0x82600100, kPositions = 0x82800000;
constexpr uint32_t kNoise = 0x821D6CA8;  // AddTableNoiseToVector
constexpr uint32_t kUntouched = 0x7FC0DEAD;
constexpr uint32_t kSign = 0x80000000;

using Op = void (*)();
struct Named {
  const char* name;
  Op op;
};
const Named kAllOps[] = {
    {"TransformMeshToCameraSpace", TransformMeshToCameraSpace},
    {"ProjectCameraSpaceVertices", ProjectCameraSpaceVertices},
    {"TransformAndProjectMesh", TransformAndProjectMesh},
    {"TransformAndProjectMeshJittered", TransformAndProjectMeshJittered},
    {"TransformAndProjectMeshClipped", TransformAndProjectMeshClipped},
    {"TransformAndProjectMeshClippedJittered", TransformAndProjectMeshClippedJittered},
};

uint32_t Bits(float f) {
  return std::bit_cast<uint32_t>(f);
}

class MeshProjectionTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble<void(uint32_t)>(kNoise, [this](uint32_t v) {
      noise_calls_.push_back(v);
      if (noise_) noise_(v);
    });
    PlantU32(kContextCell, kContext);
    PlantU32(kContext + 4, kMesh);
    PlantU32(kContext + 0x5A648, kCamera);
    PlantU32(kMesh, kPositions);
    // Object to view: the identity moved 5 along z.
    PlantU32(kContext + 0x5A5F0, 2);
    for (uint32_t i = 0; i < 16; ++i)
      PlantFloat(kMatrix + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    PlantFloat(kMatrix + 4 * 14, 5.0f);
    PlantFloat(kMatrix + 4 * 3, 77.0f);  // the fourth column is not read
    PlantFloat(kCamera + 96, 1.0f);      // a new camera's near distance: the depth scale
    PlantFloat(kCamera + 104, 100.0f);
    PlantFloat(kCamera + 108, -1.0f);
    PlantFloat(kCamera + 112, -2.0f);
    PlantFloat(kCamera + 120, 640.0f);
    PlantFloat(kCamera + 124, 360.0f);
    FillArrays(8);
  }
  void FillArrays(uint32_t entries) {
    for (uint32_t i = 0; i < 4 * entries; ++i) {
      PlantU32(kView + 4 * i, kUntouched);
      PlantU32(kScreen + 4 * i, kUntouched);
    }
  }
  void SetCount(int16_t count) { PlantU16(kMesh + 36, static_cast<uint16_t>(count)); }
  void SetPositions(const std::vector<std::vector<float>>& points) {
    for (uint32_t i = 0; i < points.size(); ++i)
      for (uint32_t k = 0; k < 3; ++k)
        PlantFloat(kPositions + 12 * i + 4 * k, points[i][k]);
    SetCount(static_cast<int16_t>(points.size()));
  }
  void PlantView(uint32_t i, float x, float y, float z) {
    PlantFloat(kView + 16 * i, x);
    PlantFloat(kView + 16 * i + 4, y);
    PlantFloat(kView + 16 * i + 8, z);
  }
  std::vector<float> Xyz(uint32_t at) const {
    return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)};
  }
  std::vector<uint32_t> Words(uint32_t at) const {
    return {ReadU32(at), ReadU32(at + 4), ReadU32(at + 8), ReadU32(at + 12)};
  }

  std::vector<uint32_t> noise_calls_;
  std::function<void(uint32_t)> noise_;
};

TEST_F(MeshProjectionTest, EmptyAndNegativeCountsLeaveBothArrays) {
  SetPositions({{1, 2, 3}});
  const std::vector<uint8_t> view = ReadBytes(kView, 128), screen = ReadBytes(kScreen, 128);
  for (int16_t count : {0, -1, -32768}) {
    SetCount(count);
    for (const Named& n : kAllOps) {
      n.op();
      EXPECT_EQ(ReadBytes(kView, 128), view) << n.name << " " << count;
      EXPECT_EQ(ReadBytes(kScreen, 128), screen) << n.name << " " << count;
    }
  }
  EXPECT_TRUE(noise_calls_.empty());
}

TEST_F(MeshProjectionTest, TransformWritesOnlyTheViewArray) {
  SetPositions({{2, 4, 5}, {-1, 0.5f, -5}});
  TransformMeshToCameraSpace();
  EXPECT_EQ(Xyz(kView), (std::vector<float>{2, 4, 10}));
  EXPECT_EQ(Xyz(kView + 16), (std::vector<float>{-1, 0.5f, 0}));
  EXPECT_EQ(ReadU32(kView + 12), kUntouched);
  EXPECT_EQ(ReadU32(kView + 28), kUntouched);
  EXPECT_EQ(ReadU32(kView + 32), kUntouched) << "only the mesh's vertices";
  for (uint32_t i = 0; i < 8; ++i)
    EXPECT_EQ(ReadU32(kScreen + 4 * i), kUntouched) << i;
}

TEST_F(MeshProjectionTest, ProjectionReadsTheViewArrayUnchanged) {
  // fx = -1 * 100, fy = -2 * 100: r = 1/10, x = (2 r) fx + 640, y = (4 r) fy + 360.
  SetCount(2);
  PlantView(0, 2, 4, 10);
  PlantView(1, 0, 0, 4);  // on the axis: exactly the centre
  const std::vector<uint8_t> view = ReadBytes(kView, 64);
  ProjectCameraSpaceVertices();
  EXPECT_EQ(ReadBytes(kView, 64), view);
  EXPECT_EQ(Xyz(kScreen), (std::vector<float>{620, 280, 0.1f}));
  EXPECT_EQ(Xyz(kScreen + 16), (std::vector<float>{640, 360, 0.25f}));
  EXPECT_EQ(ReadU32(kScreen + 12), kUntouched);
  EXPECT_EQ(ReadU32(kScreen + 32), kUntouched);
}

TEST_F(MeshProjectionTest, TransformAndProjectByHand) {
  // Positions moved 5 along z, then projected; twice the depth halves the offsets.
  SetPositions({{2, 4, 5}, {2, 4, 15}, {-3, 1, 1}});
  TransformAndProjectMesh();
  EXPECT_EQ(Xyz(kView), (std::vector<float>{2, 4, 10}));
  EXPECT_EQ(Xyz(kScreen), (std::vector<float>{620, 280, 0.1f}));
  EXPECT_EQ(Xyz(kScreen + 16), (std::vector<float>{630, 320, 0.05f}));
  // r = 1/6: x = (-3 r) * -100 + 640, y = (1 r) * -200 + 360.
  const float r = 1.0f / 6.0f;
  EXPECT_EQ(ReadFloat(kScreen + 32), vdk::ppc::Fmadd(-3.0f * r, -100.0f, 640.0f));
  EXPECT_EQ(ReadFloat(kScreen + 36), vdk::ppc::Fmadd(1.0f * r, -200.0f, 360.0f));
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadU32(kView + 16 * i + 12), kUntouched) << i;
    EXPECT_EQ(ReadU32(kScreen + 16 * i + 12), kUntouched) << i;
  }
}

TEST_F(MeshProjectionTest, TheLastMultiplyAndTheCentreAreFused) {
  // For these points one rounding of (x r) fx + centre differs from two: x on the first, y on the
  // second.
  struct Case {
    float x, y, z;
  };
  const Case cases[] = {{0.6f, 0.0f, 0x1.b66666p+2f}, {0.0f, 0.5f, 0x1.39eb84p+3f}};
  SetCount(2);
  for (uint32_t i = 0; i < 2; ++i)
    PlantView(i, cases[i].x, cases[i].y, cases[i].z);
  ProjectCameraSpaceVertices();
  for (uint32_t i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    const float r = 1.0f / c.z;
    const float fused_x = std::fmaf(c.x * r, -100.0f, 640.0f);
    const float fused_y = std::fmaf(c.y * r, -200.0f, 360.0f);
    volatile float product_x = (c.x * r) * -100.0f, product_y = (c.y * r) * -200.0f;
    EXPECT_TRUE(i == 0 ? fused_x != product_x + 640.0f : fused_y != product_y + 360.0f) << i;
    EXPECT_EQ(ReadFloat(kScreen + 16 * i), fused_x) << i;
    EXPECT_EQ(ReadFloat(kScreen + 16 * i + 4), fused_y) << i;
  }
}

TEST_F(MeshProjectionTest, EachVertexReadsTheCentresOfTheCameraCurrentThen) {
  // The noise of the second vertex makes another camera current: that vertex takes its centres
  // and near distance, but keeps the scales formed at entry.
  constexpr uint32_t kOther = kCamera + 0x100;
  PlantFloat(kOther + 96, 2.0f);
  PlantFloat(kOther + 104, 7.0f);
  PlantFloat(kOther + 108, -3.0f);
  PlantFloat(kOther + 112, 5.0f);
  PlantFloat(kOther + 120, 100.0f);
  PlantFloat(kOther + 124, 50.0f);
  SetPositions({{2, 4, 5}, {2, 4, 5}});
  noise_ = [this](uint32_t v) {
    if (v == kView + 16) PlantU32(kContext + 0x5A648, kOther);
  };
  TransformAndProjectMeshJittered();
  EXPECT_EQ(Xyz(kScreen), (std::vector<float>{620, 280, 0.1f}));
  const float r = 1.0f / 10.0f;
  EXPECT_EQ(Xyz(kScreen + 16), (std::vector<float>{vdk::ppc::Fmadd(2 * r, -100.0f, 100.0f),
                                                    vdk::ppc::Fmadd(4 * r, -200.0f, 50.0f),
                                                    r * 2.0f}));
}

TEST_F(MeshProjectionTest, ClippedFormsMarkVerticesBelowTheNearDistance) {
  const float below = std::nextafter(1.0f, 0.0f);
  struct Case {
    float x, y, z;  // view space: the positions as they are
    bool marked;
  };
  const Case cases[] = {
      {2, 4, 1.0f, false},    // exactly at the near distance: projected
      {2, -4, below, true},   // just below
      {-2, 4, -3.0f, true},   // behind the camera
      {-2, -4, -0.0f, true},  // negative zero
      {-2, -4, 0.0f, true},   // zero lies below a positive near distance
  };
  PlantFloat(kMatrix + 4 * 14, -0.0f);  // a translation of -0 keeps a z of -0
  for (Op op : {TransformAndProjectMeshClipped, TransformAndProjectMeshClippedJittered}) {
    std::vector<std::vector<float>> points;
    for (const Case& c : cases)
      points.push_back({c.x, c.y, c.z});
    SetPositions(points);
    FillArrays(8);
    for (uint32_t i = 0; i < 5; ++i)
      PlantFloat(kScreen + 16 * i + 8, 0.75f);  // the depth value held before
    op();
    EXPECT_EQ(ReadU32(kView + 16 * 3 + 8), kSign) << "the view z is -0";
    for (uint32_t i = 0; i < 5; ++i) {
      const Case& c = cases[i];
      const uint32_t at = kScreen + 16 * i;
      if (!c.marked) {
        const float r = 1.0f / c.z;
        EXPECT_EQ(Xyz(at), (std::vector<float>{vdk::ppc::Fmadd(c.x * r, -100.0f, 640.0f),
                                               vdk::ppc::Fmadd(c.y * r, -200.0f, 360.0f), r}));
        continue;
      }
      const uint32_t marker = Bits(kOffScreenMarker);
      EXPECT_EQ(ReadU32(at), marker | (c.x < 0 ? 0 : kSign)) << i;
      EXPECT_EQ(ReadU32(at + 4), marker | (c.y < 0 ? 0 : kSign)) << i;
      EXPECT_EQ(ReadU32(at + 8), Bits(0.75f) | kSign) << i;
      EXPECT_EQ(ReadU32(at + 12), kUntouched) << i;
    }
  }
}

TEST_F(MeshProjectionTest, JitterMovesViewVerticesBeforeTheyAreRead) {
  SetPositions({{2, 4, 5}, {1, 1, 1}});
  noise_ = [this](uint32_t v) { PlantFloat(v, ReadFloat(v) + 1.0f); };  // x + 1
  TransformAndProjectMeshJittered();
  EXPECT_EQ(noise_calls_, (std::vector<uint32_t>{kView, kView + 16}));
  EXPECT_EQ(Xyz(kView), (std::vector<float>{3, 4, 10}));  // the jittered position is kept
  EXPECT_EQ(Xyz(kScreen), (std::vector<float>{610, 280, 0.1f}));
}

TEST_F(MeshProjectionTest, JitteredDepthFollowsTheNearDistance) {
  SetPositions({{2, 4, 5}, {-1, 3, 15}});
  TransformAndProjectMesh();
  const std::vector<uint8_t> plain = ReadBytes(kScreen, 32);
  FillArrays(2);
  TransformAndProjectMeshJittered();  // noise that moves nothing, near = the depth scale
  EXPECT_EQ(ReadBytes(kScreen, 32), plain);
  PlantFloat(kCamera + 96, 2.0f);
  TransformAndProjectMeshJittered();
  EXPECT_EQ(ReadFloat(kScreen + 8), 0.2f);
  EXPECT_EQ(ReadFloat(kScreen + 24), 0.1f);
  EXPECT_EQ(ReadFloat(kScreen), 620.0f) << "only the depth value changes";
  TransformAndProjectMeshClippedJittered();  // the clipped form keeps the depth scale
  EXPECT_EQ(ReadFloat(kScreen + 8), 0.1f);
}

TEST_F(MeshProjectionTest, MeshesBeyondTheArraysStopAtTheirEnd) {
  // 5,001 vertices: vertex 5,000 would land on the first screen entry (the view array's
  // neighbour) and past the screen array.
  constexpr uint32_t kCapacity = 5000;
  for (uint32_t i = 0; i <= kCapacity; ++i) {
    PlantFloat(kPositions + 12 * i, static_cast<float>(i));
    PlantFloat(kPositions + 12 * i + 4, 1.0f);
    PlantFloat(kPositions + 12 * i + 8, 5.0f);
  }
  const uint32_t past_screen = kScreen + 16 * kCapacity;
  for (int16_t count : {static_cast<int16_t>(kCapacity + 1), static_cast<int16_t>(32767)}) {
    SetCount(count);
    for (uint32_t k = 0; k < 4; ++k) {
      PlantU32(kScreen + 4 * k, kUntouched);
      PlantU32(past_screen + 4 * k, kUntouched);
    }
    TransformMeshToCameraSpace();
    EXPECT_EQ(Words(kScreen), std::vector<uint32_t>(4, kUntouched)) << count;
    EXPECT_EQ(Xyz(kView + 16 * (kCapacity - 1)), (std::vector<float>{4999, 1, 10})) << count;
    TransformAndProjectMesh();
    EXPECT_EQ(Words(past_screen), std::vector<uint32_t>(4, kUntouched)) << count;
    EXPECT_EQ(ReadFloat(kScreen + 16 * (kCapacity - 1) + 8), 0.1f) << count;
  }
}

}  // namespace
}  // namespace tavo::render::resources
