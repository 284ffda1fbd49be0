// Mesh view alignment: the mode getter's low byte, the three modes on an object facing a camera
// at a known place, the degenerate cases that change nothing, and a kept uniform scale.
#include <cstdint>

#include <gtest/gtest.h>

#include "render/context/context_records.h"
#include "render/spatial/spatial_api.h"
#include "support/guest_test.h"

namespace tavo::render::spatial {
namespace {

// Literal layout: mesh +32 alignment mode; view +104 camera cell; camera +4 transform;
// transform +0 kind, +4 matrix (rows of four floats, row 3 the translation), +68 trailing floats.
constexpr uint32_t kMesh = 0x82600000, kView = 0x82600100, kCell = 0x82600200;
constexpr uint32_t kCamera = 0x82600300, kObject = 0x82600400;

class ViewAlignmentTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantU32(kView + 104, kCell);
    PlantU32(kCell, kCamera);
  }
  // Kind, diagonal d, translation t; trailing floats (d, d, d, 1).
  void PlantTransform(uint32_t at, uint32_t kind, float d, float tx, float ty, float tz) {
    PlantU32(at, kind);
    for (uint32_t i = 0; i < 16; ++i)
      PlantFloat(at + 4 + 4 * i, i % 5 == 0 ? d : 0.0f);
    PlantFloat(at + 52, tx);
    PlantFloat(at + 56, ty);
    PlantFloat(at + 60, tz);
    PlantFloat(at + 64, 1.0f);
    for (uint32_t i = 0; i < 3; ++i)
      PlantFloat(at + 68 + 4 * i, d);
    PlantFloat(at + 80, 1.0f);
  }
  // The camera at the world point p: its transform adds -p.
  void PlaceCamera(float x, float y, float z) { PlantTransform(kCamera + 4, 2, 1.0f, -x, -y, -z); }
  void Align(uint32_t mode) {
    PlantU32(kMesh + 32, mode);
    AlignTransformToView(MeshPtr(kMesh), ViewPtr(kView), vdk::GuestPtr<context::Camera>(0),
                         TransformPtr(kObject));
  }
  void ExpectRows(const float (&rows)[3][3], const char* what) {
    for (uint32_t r = 0; r < 3; ++r)
      for (uint32_t c = 0; c < 3; ++c)
        EXPECT_EQ(ReadFloat(kObject + 4 + 16 * r + 4 * c), rows[r][c]) << what << " " << r << c;
  }
};

TEST_F(ViewAlignmentTest, ModeIsTheLowByte) {
  const uint32_t cases[][2] = {{0, 0}, {1, 1}, {3, 3}, {256, 0}, {0x1202, 2}};
  for (const auto& c : cases) {
    PlantU32(kMesh + 32, c[0]);
    EXPECT_EQ(GetMeshAlignMode(MeshPtr(kMesh)), c[1]) << c[0];
  }
}

TEST_F(ViewAlignmentTest, ModesTurnTheAxes) {
  struct Case {
    const char* what;
    uint32_t mode;
    float camera[3];
    float rows[3][3];
  };
  const Case cases[] = {
      {"facing", 1, {10, 0, 0}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
      {"facing, mode word 0x101", 0x101, {10, 0, 0}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
      {"keep Y", 3, {10, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"keep Z, camera above", 2, {0, 10, 0}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
  };
  for (const Case& c : cases) {
    PlantTransform(kObject, 1, 1.0f, 0, 0, 0);
    PlaceCamera(c.camera[0], c.camera[1], c.camera[2]);
    Align(c.mode);
    ExpectRows(c.rows, c.what);
    EXPECT_EQ(ReadFloat(kObject + 52), 0.0f) << c.what;
  }
}

// Facing a camera at (6.181, 1.475, -6.254): the view direction's length sums x*x, then y*y and
// z*z fused (from z, every component of the first row moves), and the third row's y is
// n.z*a - n.x*b in one fused step (both products rounded apart gives 0x3F7C78F4).
TEST_F(ViewAlignmentTest, FacingRowsRoundAsTheCrossProductsFuse) {
  PlantTransform(kObject, 1, 1.0f, 0, 0, 0);
  PlaceCamera(6.181f, 1.475f, -6.254f);
  Align(1);
  const uint32_t rows[3][3] = {{0x3F317952, 0x3E2967D5, 0xBF3391E7},
                               {0xBF361431, 0x00000000, 0xBF33F41C},
                               {0xBDEE2A47, 0x3F7C78F3, 0x3DF0FA5C}};
  for (uint32_t r = 0; r < 3; ++r)
    for (uint32_t c = 0; c < 3; ++c)
      EXPECT_EQ(ReadU32(kObject + 4 + 16 * r + 4 * c), rows[r][c]) << r << c;
}

TEST_F(ViewAlignmentTest, DegenerateCasesChangeNothing) {
  struct Case {
    const char* what;
    uint32_t mode;
    float camera[3];
  };
  const Case cases[] = {
      {"camera at the object", 1, {0, 0, 0}},
      {"keep Y, camera straight above", 3, {0, 10, 0}},
      {"keep Z, camera along Z", 2, {0, 0, -10}},
      {"facing, camera along its up axis", 1, {0, 5, 0}},
  };
  for (const Case& c : cases) {
    PlantTransform(kObject, 1, 1.0f, 0, 0, 0);
    PlaceCamera(c.camera[0], c.camera[1], c.camera[2]);
    Align(c.mode);
    EXPECT_EQ(ReadU32(kObject), 1u) << c.what;
    ExpectRows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, c.what);
  }
}

TEST_F(ViewAlignmentTest, AUniformScaleAndTheTranslationAreKept) {
  PlantTransform(kObject, 3, 2.0f, 1, 0, 0);
  PlaceCamera(11, 0, 0);
  Align(1);
  ExpectRows({{2, 0, 0}, {0, 0, -2}, {0, 2, 0}}, "scaled");
  EXPECT_EQ(ReadFloat(kObject + 52), 1.0f);
}

TEST_F(ViewAlignmentTest, AnExplicitCameraIsUsed) {
  constexpr uint32_t kOther = 0x82600500;
  PlantTransform(kOther + 4, 2, 1.0f, -10, 0, 0);
  PlaceCamera(0, 10, 0);  // the view's camera: would give other rows
  PlantTransform(kObject, 1, 1.0f, 0, 0, 0);
  PlantU32(kMesh + 32, 1);
  AlignTransformToView(MeshPtr(kMesh), ViewPtr(kView), vdk::GuestPtr<context::Camera>(kOther),
                       TransformPtr(kObject));
  ExpectRows({{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, "explicit");
}

}  // namespace
}  // namespace tavo::render::spatial
