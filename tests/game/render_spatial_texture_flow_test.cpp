// Texture flow on a mesh triangle: the flow of a triangle whose texture coordinates follow its
// position (and at twice the density), reversed motion, the cases that give no flow, and the
// explicit stage.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/render_spatial_fixture.h"
#include "render/geometry/geometry_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::spatial::test {
namespace {

// Literal layout of a kind-1 part: +0 material, +4 triangle count, +6 coordinate count, +8 set
// count, +12 triangles, +16 texture index triples, +24 coordinate pairs.
constexpr uint32_t kOut = kScratch;
constexpr uint32_t kMaterial = 0x4D000010;

class TextureFlowTest : public SpatialTest {
 protected:
  void SetUp() override {
    SpatialTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    RegisterDouble(geometry::kGetMaterialUvMotion,
                   [this](uint32_t material, uint32_t, uint32_t mode, uint32_t u, uint32_t v) {
                     materials_.push_back(material);
                     PlantU32(mode, mode_);
                     PlantFloat(u, mu_);
                     PlantFloat(v, mv_);
                   });
    mesh_ = PlantMesh(3, 2);
    PlantVertex(mesh_, 0, 0, 0, 0);
    PlantVertex(mesh_, 1, 1, 0, 0);
    PlantVertex(mesh_, 2, 0, 1, 0);
    part_ = PlantPart(mesh_, 0, 1, 80);
    PlantPart(mesh_, 1, 7, 8);
    PlantU32(part_, kMaterial);
    PlantU16(part_ + 4, 1);
    PlantU16(part_ + 6, 3);
    PlantU16(part_ + 8, 1);
    const uint32_t triangles = Take(6), tex = Take(6), coords = Take(24);
    PlantU32(part_ + 12, triangles);
    PlantU32(part_ + 16, tex);
    PlantU32(part_ + 24, coords);
    for (uint16_t k = 0; k < 3; ++k) {
      PlantU16(triangles + 2 * k, k);
      PlantU16(tex + 2 * k, static_cast<uint16_t>(2 - k));  // coordinates stored in reverse
    }
    PlantCoordinates(1.0f);
  }
  // Coordinates = density x the vertex's (x, y).
  void PlantCoordinates(float density) {
    const uint32_t coords = ReadU32(part_ + 24);
    const float uv[3][2] = {{0, density}, {density, 0}, {0, 0}};  // for vertices 2, 1, 0
    for (uint32_t i = 0; i < 3; ++i) {
      PlantFloat(coords + 8 * i, uv[i][0]);
      PlantFloat(coords + 8 * i + 4, uv[i][1]);
    }
  }
  uint32_t Flow(int16_t slot = 0, uint16_t triangle = 0, int32_t stage = -1) {
    PlantFloat(kOut, 9);
    PlantFloat(kOut + 4, 9);
    PlantFloat(kOut + 8, 9);
    return GetTriangleTextureFlow(MeshPtr(mesh_), slot, triangle, Vec3Ptr(kOut), stage);
  }
  uint32_t mesh_ = 0, part_ = 0;
  uint32_t mode_ = 1;
  float mu_ = 0, mv_ = 0;
  std::vector<uint32_t> materials_;
};

TEST_F(TextureFlowTest, FlowAgainstTheCoordinateMotion) {
  struct Case {
    float density, mu, mv;
    uint32_t mode;
    float flow[3];
  };
  const Case cases[] = {
      {1, 0.5f, 0, 1, {-0.5f, 0, 0}},  {1, -0.5f, 0, 2, {0.5f, 0, 0}}, {1, 0, 2, 1, {0, -2, 0}},
      {2, 1, 0, 1, {-0.5f, 0, 0}},  // twice the density: half the distance
      {2, 1, -3, 1, {-0.5f, 1.5f, 0}},
  };
  for (const Case& c : cases) {
    PlantCoordinates(c.density);
    mu_ = c.mu;
    mv_ = c.mv;
    mode_ = c.mode;
    EXPECT_EQ(Flow(), 1u) << c.mu << " " << c.mv;
    EXPECT_EQ(ReadFloats(kOut, 3), std::vector<float>(c.flow, c.flow + 3)) << c.mu << " " << c.mv;
  }
  EXPECT_EQ(materials_.back(), kMaterial);
}

// A slanted triangle with uneven coordinates and motion (0.955, 0): the determinant is
// dv2*du1 fused with dv1*du2 rounded, and each component a*e1 rounded with e2*b fused onto it.
// The other roundings (either product of the determinant, or b*e2 rounded) each move a component
// by a unit in the last place. With no v motion, a and b are single products.
TEST_F(TextureFlowTest, RoundingOfTheDeterminantAndTheFlow) {
  const float positions[3][3] = {
      {-1.026f, -0.374f, 3.673f}, {-0.13f, 0.597f, 2.932f}, {-2.537f, -2.767f, 3.267f}};
  const float coordinates[3][2] = {{0.818f, 0.249f}, {0.19f, 0.739f}, {0.94f, 0.197f}};
  const uint32_t tex = ReadU32(part_ + 16), coords = ReadU32(part_ + 24);
  for (uint16_t k = 0; k < 3; ++k) {
    PlantVertex(mesh_, k, positions[k][0], positions[k][1], positions[k][2]);
    PlantU16(tex + 2 * k, k);
    PlantFloat(coords + 8 * k, coordinates[k][0]);
    PlantFloat(coords + 8 * k + 4, coordinates[k][1]);
  }
  mu_ = 0.955f;
  EXPECT_EQ(Flow(), 1u);
  EXPECT_EQ(ReadU32(kOut), 0x41C36BF6u);
  EXPECT_EQ(ReadU32(kOut + 4), 0x421E070Eu);
  EXPECT_EQ(ReadU32(kOut + 8), 0x4105C6FCu);
}

TEST_F(TextureFlowTest, NoFlow) {
  mu_ = 1;
  struct Case {
    const char* what;
    int16_t slot;
    uint16_t triangle;
    uint32_t mode;
  };
  const Case cases[] = {
      {"a sphere part", 1, 0, 1},
      {"a slot past the mesh", 2, 0, 1},
      {"a material that does not move", 0, 0, 0},
      {"a triangle past the part", 0, 1, 1},
  };
  // The sphere slot holds the triangle list's own header: only the kind code refuses it.
  PlantU32(ReadU32(mesh_ + kParts) + 4, part_);
  for (const Case& c : cases) {
    mode_ = c.mode;
    EXPECT_EQ(Flow(c.slot, c.triangle), 0u) << c.what;
    EXPECT_EQ(ReadFloats(kOut, 3), (std::vector<float>{0, 0, 0})) << c.what;
  }
  mode_ = 1;
  PlantU16(ReadU32(part_ + 12) + 2, 3);  // a corner past the vertices
  EXPECT_EQ(Flow(), 0u);
  PlantU16(ReadU32(part_ + 12) + 2, 1);
  PlantU16(ReadU32(part_ + 16) + 2, 3);  // a coordinate past the part's
  EXPECT_EQ(Flow(), 0u);
}

TEST_F(TextureFlowTest, AnExplicitStageHasNoMotion) {
  mu_ = 1;
  EXPECT_EQ(Flow(0, 0, 2), 1u);
  EXPECT_TRUE(materials_.empty());
  EXPECT_EQ(ReadFloats(kOut, 3), (std::vector<float>{0, 0, 0}));
}


// The probes reach the flow by address: (mesh, part, face, out, stage) gives the same answer.
TEST_F(TextureFlowTest, TheProbesAddressGivesTheFlowOfTheFaceHit) {
  mu_ = 0.5f;
  struct Case {
    uint32_t mesh, part, face, stage;
    uint32_t result;
    float flow[3];
  } cases[] = {
      {mesh_, 0, 0, 0xFFFFFFFFu, 1, {-0.5f, 0, 0}},
      {mesh_, 1, 0, 0xFFFFFFFFu, 0, {0, 0, 0}},  // a part of kind 7
      {mesh_, 0, 1, 0xFFFFFFFFu, 0, {0, 0, 0}},  // a face past the part's
      {0, 0, 0, 0xFFFFFFFFu, 0, {9, 9, 9}},      // no mesh: nothing written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part * 10 + c.face);
    PlantFloat(kOut, 9);
    PlantFloat(kOut + 4, 9);
    PlantFloat(kOut + 8, 9);
    EXPECT_EQ(kGetSurfaceMaterialVector(c.mesh, c.part, c.face, kOut, c.stage), c.result);
    EXPECT_EQ(ReadFloats(kOut, 3), std::vector<float>(c.flow, c.flow + 3));
  }
}

}  // namespace
}  // namespace tavo::render::spatial::test
