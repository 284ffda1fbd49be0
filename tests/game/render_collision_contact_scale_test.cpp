// The contact test carries a sphere of the second mesh into the first mesh's space: its radius
// scaled by the second transform, then by the reciprocal of the first transform's scale.
#include <cstdint>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"

namespace tavo::render::collision {
namespace {

// Transform record: +0 kind, +4 the 4x4 matrix by rows (row 3 the translation), +68 four floats
// (the scale of kinds 3 and 4).
constexpr uint32_t kTransformA = 0x82A04000;
constexpr uint32_t kTransformB = 0x82A04100;
constexpr uint32_t kSurfaceA = 0x82A04200;
constexpr uint32_t kSurfaceB = 0x82A04204;
constexpr uint32_t kUntouched = 0x5EEDF00D;

class ContactScaleTest : public CollisionMeshTest {
 protected:
  // A: kind 3, uniform scale 2 about the origin. B: kind 2, a move along x (set per case).
  void SetUp() override {
    CollisionMeshTest::SetUp();
    PlantU32(kTransformA, 3);
    PlantU32(kTransformB, 2);
    for (uint32_t k = 0; k < 4; ++k) {
      PlantFloat(kTransformA + 4 + 20 * k, k == 3 ? 1.0f : 2.0f);  // the diagonal
      PlantFloat(kTransformB + 4 + 20 * k, 1.0f);
      PlantFloat(kTransformA + 68 + 4 * k, k == 3 ? 1.0f : 2.0f);
      PlantFloat(kTransformB + 68 + 4 * k, 1.0f);
    }
  }
};

TEST_F(ContactScaleTest, ASphereOfTheSecondMeshMeetsABoxOfTheFirstInTheFirstsSpace) {
  // A's box -1..1 spans -2..2 in the world; B's unit sphere at x has, in A's space, its centre at
  // x / 2 and radius 1 * 1 / 2.
  const PlantedMesh a = PlantMesh({{-1, -1, -1}, {1, 1, 1}}, 1);
  PlantU32(ReadU32(PlantBoxPart(a, 0, {{0, 1}})) + 4, 0xA000);
  const PlantedMesh b = PlantMesh({{0, 0, 0}}, 1);
  PlantU32(ReadU32(PlantSpherePart(b, 0, {{0, 1.0f}})) + 4, 0xB000);
  const struct {
    float x;
    uint32_t result, surface_a, surface_b;
  } cases[] = {
      {2.75f, 1, 0xA000, 0xB000},          // 0.375 from the face in A's space
      {3.25f, 0, kUntouched, kUntouched},  // 0.625 from it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    PlantFloat(kTransformB + 4 + 48, c.x);
    PlantU32(kSurfaceA, kUntouched);
    PlantU32(kSurfaceB, kUntouched);
    EXPECT_EQ(kTestMeshContact(a.mesh, kTransformA, b.mesh, kTransformB, kSurfaceA, kSurfaceB),
              c.result);
    EXPECT_EQ(ReadU32(kSurfaceA), c.surface_a);
    EXPECT_EQ(ReadU32(kSurfaceB), c.surface_b);
  }
}

}  // namespace
}  // namespace tavo::render::collision
