// Screen points to world points (both the screen-unit and the perspective inverse) and the fit of
// a camera's near plane to a mesh's last quad, against cases worked by hand.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/transform/transform_records.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "support/guest_test.h"

namespace tavo::render::core {
namespace {

// Literal layout. View: +8 height, +12 width, +56/+60/+64/+68 inner top, bottom, left, right,
// +104 camera cell. Camera: +0 kind, +4 transform (kind, 16 floats, 4 floats), +96/+100 near and
// far, +104 focalX, +108/+112 divisors, +120/+124 centre, +132/+136 scales. Mesh: +0 vertex array
// (three floats each), +36 vertex count (16 bits).
constexpr uint32_t kView = 0x82600000, kCell = 0x82600080, kCamera = 0x82600100;
constexpr uint32_t kOut = 0x82600300, kPoint = 0x82600340, kMesh = 0x82600400;
constexpr uint32_t kVertices = 0x82600480, kTransformA = 0x82600600, kTransformB = 0x82600700;
constexpr uint32_t kSceneFlagB = 0x82C3EE8D;

class ScreenPointTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantU32(kView + 8, 720);
    PlantU32(kView + 12, 1280);
    PlantU32(kView + 104, kCell);
    PlantU32(kCell, kCamera);
    PlantTransform(kCamera + 4, 0, 0, 0);
    PlantTransform(kTransformA, 0, 0, 0);
    PlantTransform(kTransformB, 0, 0, 0);
    PlantFloat(kCamera + 96, 1.0f);
    PlantFloat(kCamera + 100, 1000.0f);
    PlantFloat(kCamera + 104, 640.0f);
    PlantFloat(kCamera + 108, -1.0f);
    PlantFloat(kCamera + 112, -2.0f);
    PlantFloat(kCamera + 120, 640.0f);
    PlantFloat(kCamera + 124, 360.0f);
    PlantFloat(kCamera + 132, 1.2f);
    PlantFloat(kCamera + 136, 0.9f);
  }
  // Identity (kind 1), or a translation (kind 2) by (x, y, z).
  void PlantTransform(uint32_t at, float x, float y, float z) {
    const bool moved = x != 0 || y != 0 || z != 0;
    PlantU32(at, moved ? 2 : 1);
    for (uint32_t i = 0; i < 16; ++i)
      PlantFloat(at + 4 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    PlantFloat(at + 52, x);
    PlantFloat(at + 56, y);
    PlantFloat(at + 60, z);
    for (uint32_t i = 0; i < 4; ++i)
      PlantFloat(at + 68 + 4 * i, 1.0f);
  }
  std::vector<float> Out() const {
    return {ReadFloat(kOut), ReadFloat(kOut + 4), ReadFloat(kOut + 8)};
  }
};

TEST_F(ScreenPointTest, ScreenPointsAtDepthZeroAreThePlainQuotients) {
  // x 400 and y 100 in 640 x 480 units are 800 and 150 on the screen: (800 - 640) / -1 = -160,
  // (150 - 360) / -2 = 105.
  for (uint32_t kind : {100u, 101u, 102u, 103u}) {
    PlantU32(kCamera, kind);
    kScreenPointToWorld(kView, kOut, 400.0f, 100.0f, 0.0f);
    EXPECT_EQ(Out(), (std::vector<float>{-160.0f, 105.0f, 0.0f})) << kind;
  }
  // The camera's transform is inverted: a camera moved by t carries the point by -t.
  PlantTransform(kCamera + 4, 10.0f, 20.0f, 30.0f);
  kScreenPointToWorld(kView, kOut, 400.0f, 100.0f, 0.0f);
  EXPECT_EQ(Out(), (std::vector<float>{-170.0f, 85.0f, -30.0f}));
}

TEST_F(ScreenPointTest, ScreenPointsAtADepthScaleByItsReciprocal) {
  const float a = kScreenWidthFactor, w = 1280.0f;
  struct Case {
    uint32_t kind;
    float s;  // the depth numerator
  };
  const Case cases[] = {{101, kFlatDepthFactor}, {103, (640.0f * w) * a}};
  for (const Case& c : cases) {
    PlantU32(kCamera, c.kind);
    kScreenPointToWorld(kView, kOut, 400.0f, 100.0f, 2.0f);
    const float r = 1.0f / 2.0f;
    const float z = (((2.0f + 1.0f) * r) * c.s) / ((a * w) * (a * w));
    EXPECT_EQ(Out(), (std::vector<float>{-80.0f, 52.5f, z})) << c.kind;
  }
}

TEST_F(ScreenPointTest, OtherKindsGiveTheZeroPoint) {
  PlantU32(0x82005390, 0x80000000);  // -0.0 shows the point is written from the constant
  for (uint32_t kind : {99u, 104u}) {
    PlantU32(kCamera, kind);
    PlantFloat(kOut, 5.0f);
    kScreenPointToWorld(kView, kOut, 400.0f, 100.0f, 2.0f);
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(ReadU32(kOut + 4 * i), 0x80000000u) << kind;
  }
}

// A script may name a view that holds no camera: no cell, or a cell holding 0, gives the zero
// point (nothing is read through address 0).
TEST_F(ScreenPointTest, AViewWithoutACameraGivesTheZeroPoint) {
  PlantU32(kCamera, 103);
  PlantFloat(kPoint, 640.0f);
  PlantFloat(kPoint + 4, 360.0f);
  PlantFloat(kPoint + 8, 1.0f);
  const struct {
    const char* what;
    uint32_t cell, camera;
  } cases[] = {{"no cell", 0, kCamera}, {"an empty cell", kCell, 0}};
  for (const auto& c : cases) {
    PlantU32(kView + 104, c.cell);
    PlantU32(kCell, c.camera);
    for (uint32_t i = 0; i < 3; ++i)
      PlantFloat(kOut + 4 * i, 5.0f);
    kScreenPointToWorld(kView, kOut, 400.0f, 100.0f, 2.0f);
    EXPECT_EQ(Out(), (std::vector<float>{0.0f, 0.0f, 0.0f})) << c.what;
    for (uint32_t i = 0; i < 3; ++i)
      PlantFloat(kOut + 4 * i, 5.0f);
    UnprojectScreenPoint(vdk::GuestPtr<RenderView>(kView),
                         vdk::GuestPtr<engine::transform::Vector3>(kOut),
                         vdk::GuestPtr<engine::transform::Vector3>(kPoint));
    EXPECT_EQ(Out(), (std::vector<float>{0.0f, 0.0f, 0.0f})) << c.what;
  }
}

TEST_F(ScreenPointTest, UnprojectInvertsThePerspectiveProjection) {
  PlantU32(kCamera, 103);
  PlantFloat(kCamera + 96, 1.5f);
  // The screen centre on the near plane is (0, 0, near) in the camera's space.
  PlantFloat(kPoint, 640.0f);
  PlantFloat(kPoint + 4, 360.0f);
  PlantFloat(kPoint + 8, 1.0f);
  UnprojectScreenPoint(vdk::GuestPtr<RenderView>(kView),
                       vdk::GuestPtr<engine::transform::Vector3>(kOut),
                       vdk::GuestPtr<engine::transform::Vector3>(kPoint));
  EXPECT_EQ(Out(), (std::vector<float>{0.0f, 0.0f, 1.5f}));
  // (700, 300) at w 0.5.
  PlantFloat(kPoint, 700.0f);
  PlantFloat(kPoint + 4, 300.0f);
  PlantFloat(kPoint + 8, 0.5f);
  PlantTransform(kCamera + 4, 1.0f, 2.0f, 3.0f);
  UnprojectScreenPoint(vdk::GuestPtr<RenderView>(kView),
                       vdk::GuestPtr<engine::transform::Vector3>(kOut),
                       vdk::GuestPtr<engine::transform::Vector3>(kPoint));
  const float span = 2.0f * 1.5f;
  const float x = ((span / (0.5f * 1.2f)) * (640.0f - 700.0f)) / 1280.0f;
  const float ky = static_cast<float>(double{span} / double{0.9f * 0.5f});
  const float y = ((360.0f - 300.0f) * ky) / 720.0f;
  EXPECT_EQ(Out(), (std::vector<float>{x - 1.0f, y - 2.0f, 3.0f - 3.0f}));
  PlantU32(kCamera, 102);  // only the perspective kind 103
  UnprojectScreenPoint(vdk::GuestPtr<RenderView>(kView),
                       vdk::GuestPtr<engine::transform::Vector3>(kOut),
                       vdk::GuestPtr<engine::transform::Vector3>(kPoint));
  EXPECT_EQ(Out(), (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

class NearPlaneFitTest : public ScreenPointTest {
 protected:
  void SetUp() override {
    ScreenPointTest::SetUp();
    PlantU32(kCamera, 103);
    PlantFloat(kCamera + 112, -1.0f);
    PlantU32(kMesh, kVertices);
    PlantU8(kSceneFlagB, 0);
    PlantU32(kView + 56, 0);
    PlantU32(kView + 60, 719);
    PlantU32(kView + 64, 0);
    PlantU32(kView + 68, 1279);
  }
  // The mesh's vertices; the quad is the last four, read from the last.
  void PlantMesh(const std::vector<std::vector<float>>& vertices) {
    PlantU16(kMesh + 36, static_cast<uint16_t>(vertices.size()));
    for (uint32_t i = 0; i < vertices.size(); ++i)
      for (uint32_t k = 0; k < 3; ++k)
        PlantFloat(kVertices + 12 * i + 4 * k, vertices[i][k]);
  }
  uint32_t Fit(int32_t side = 1) {
    return FitNearPlaneToQuad(kMesh, TransformPtr(kTransformA), TransformPtr(kTransformB),
                              CameraPtr(kCamera), vdk::GuestPtr<RenderView>(kView), side);
  }
  float Near() const { return ReadFloat(kCamera + 96); }
};

TEST_F(NearPlaneFitTest, TheNearPlaneMovesToTheNearestCornerNeverPastTheFar) {
  struct Case {
    const char* what;
    std::vector<std::vector<float>> vertices;
    uint32_t result;
    float near;
  };
  const Case cases[] = {
      // The first vertex is not part of the quad (it would be the nearest).
      {"beyond", {{0, 0, 2}, {-1, -1, 8}, {1, -1, 7}, {1, 1, 6}, {-1, 1, 5}}, 1, 5.0f},
      {"beyond the far distance",
       {{-1, -1, 2000}, {1, -1, 2000}, {1, 1, 2000}, {-1, 1, 2000}},
       1,
       1000.0f},
      {"all nearer", {{-1, -1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.25f}, {-1, 1, 0.5f}}, 0, 1.0f},
      {"two nearer", {{-1, -1, 0.5f}, {1, -1, 0.5f}, {1, 1, 5}, {-1, 1, 5}}, 1, 1.0f},
      {"one nearer", {{-1, -1, 0.5f}, {1, -1, 3}, {1, 1, 5}, {-1, 1, 5}}, 1, 1.0f},
      // Far to one side of the view: the bounds start at the opposite edges, so still 1.
      {"to one side", {{5000, -1, 4}, {5001, -1, 4}, {5001, 1, 4}, {5000, 1, 4}}, 1, 4.0f},
  };
  for (const Case& c : cases) {
    PlantFloat(kCamera + 96, 1.0f);
    PlantMesh(c.vertices);
    EXPECT_EQ(Fit(), c.result) << c.what;
    EXPECT_EQ(Near(), c.near) << c.what;
  }
}

TEST_F(NearPlaneFitTest, TheCornersAreCarriedByBothTransforms) {
  // B then A: moving the quad by 3 in z through A raises the near distance to 5 + 3.
  PlantMesh({{-1, -1, 8}, {1, -1, 7}, {1, 1, 6}, {-1, 1, 5}});
  PlantTransform(kTransformA, 0.0f, 0.0f, 3.0f);
  EXPECT_EQ(Fit(), 1u);
  EXPECT_EQ(Near(), 8.0f);
}

TEST_F(NearPlaneFitTest, TransformAIsAppliedBeforeTransformB) {
  // A scales by 2 (uniform scale kind), B moves by 3 in z: the nearest corner z 5 becomes
  // 2 * 5 + 3 = 13 (A first), not 2 * (5 + 3) = 16.
  PlantMesh({{-1, -1, 8}, {1, -1, 7}, {1, 1, 6}, {-1, 1, 5}});
  PlantTransform(kTransformA, 0.0f, 0.0f, 0.0f);
  PlantU32(kTransformA, 3);
  for (uint32_t i = 0; i < 3; ++i) {
    PlantFloat(kTransformA + 4 + 20 * i, 2.0f);
    PlantFloat(kTransformA + 68 + 4 * i, 2.0f);
  }
  PlantTransform(kTransformB, 0.0f, 0.0f, 3.0f);
  EXPECT_EQ(Fit(), 1u);
  EXPECT_EQ(Near(), 13.0f);
}

TEST_F(NearPlaneFitTest, SceneNoiseDisplacesTheCornersBySide) {
  int calls = 0;
  RegisterDouble(geometry::kAddTableNoiseToVector, [&](uint32_t) { ++calls; });
  PlantMesh({{-1, -1, 8}, {1, -1, 7}, {1, 1, 6}, {-1, 1, 5}});
  const int32_t cases[][3] = {{0, 1, 0},  {3, 1, 4}, {3, -1, 4}, {1, 0, 4}, {1, -1, 0},
                              {2, -1, 4}, {2, 0, 0}, {2, 5, 0},  {4, -1, 0}};
  for (const auto& c : cases) {
    calls = 0;
    PlantU8(kSceneFlagB, static_cast<uint8_t>(c[0]));
    Fit(c[1]);
    EXPECT_EQ(calls, c[2]) << "flag " << c[0] << " side " << c[1];
  }
}

TEST_F(NearPlaneFitTest, AMeshWithoutAQuadChangesNothing) {
  PlantMesh({{-1, -1, 8}, {1, -1, 7}, {1, 1, 6}});
  PlantFloat(kCamera + 96, 1.0f);
  EXPECT_EQ(Fit(), 0u);
  EXPECT_EQ(Near(), 1.0f);
}

}  // namespace
}  // namespace tavo::render::core
