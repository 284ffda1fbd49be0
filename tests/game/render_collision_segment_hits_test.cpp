// The yes-or-no segment tests: against a sphere (ends on the surface, a line at exactly the
// radius, moving away, stopping short, zero deltas) and against a triangle's front face (from
// behind, parallel, starting and ending on the plane, crossing outside).
#include <cstdint>

#include <gtest/gtest.h>

#include "render_collision_primitive_fixture.h"

namespace tavo::render::collision::test {
namespace {

using CollisionSegmentHitsTest = CollisionPrimitiveTest;

TEST_F(CollisionSegmentHitsTest, SegmentAgainstSphere) {
  struct Case {
    const char* what;
    Vec s, d;
    uint32_t expected;
  };
  const Case cases[] = {
      {"end on the surface", {-3, 0, 0}, {2, 0, 0}, 1},
      {"start on the surface", {1, 0, 0}, {5, 0, 0}, 1},
      {"line at exactly the radius", {-2, 1, 0}, {4, 0, 0}, 0},
      {"line inside the radius", {-2, 0.5f, 0}, {4, 0, 0}, 1},
      {"line at the radius in z", {-2, 0, 1}, {4, 0, 0}, 0},
      {"line inside in z", {-2, 0, 0.75f}, {4, 0, 0}, 1},
      // Moving in y: only the last partial sum (the x component of w x D) reaches the bound.
      {"line at the radius, moving in y", {0, -2, 1}, {0, 4, 0}, 0},
      {"line inside, moving in y", {0, -2, 0.75f}, {0, 4, 0}, 1},
      {"moving away inside the cube", {0.9f, 0.9f, 0}, {0.05f, 0.05f, 0}, 0},
      {"stops before the nearest point", {-1, 0.5f, 0}, {0.1f, 0, 0}, 0},
      {"cube rejects", {-3, 0.5f, 0}, {1, 0, 0}, 0},
      {"zero delta outside the cube", {2, 0, 0}, {0, 0, 0}, 0},
      {"zero delta inside the cube", {0.9f, 0.9f, 0}, {0, 0, 0}, 0},
      {"zero delta inside the sphere", {0.5f, 0, 0}, {0, 0, 0}, 1},
      {"through the centre", {0, -5, 0}, {0, 10, 0}, 1},
  };
  PlantVec(kP2, {0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.s);
    PlantVec(kP1, c.d);
    EXPECT_EQ(kSegmentHitsSphere(kP0, kP1, kP2, 1.0f), c.expected);
  }
}

TEST_F(CollisionSegmentHitsTest, SegmentAgainstTriangle) {
  struct Case {
    const char* what;
    Vec s, d;
    uint32_t expected;
  };
  const Case cases[] = {
      {"crossing the front", {1, 1, 3}, {0, 0, -4}, 1},
      {"from behind", {1, 1, -1}, {0, 0, 4}, 0},
      {"parallel on the plane", {1, 1, 1}, {1, 0, 0}, 0},
      {"starts on the plane inside", {1, 1, 1}, {0, 0, -1}, 1},
      {"starts on the plane outside", {3, 3, 1}, {0, 0, -1}, 0},
      {"ends on the plane inside", {1, 1, 3}, {0, 0, -2}, 1},
      {"ends above the plane", {1, 1, 3}, {0, 0, -1}, 0},
      {"crosses outside the edges", {3, 3, 3}, {0, 0, -4}, 0},
      {"slanted crossing", {-1, 1, 3}, {4, 0, -4}, 1},  // meets the plane at (1, 1, 1)
  };
  PlantVec(kP2, {0, 0, 1});
  PlantVec(kP3, {4, 0, 1});
  PlantVec(kP4, {0, 4, 1});
  PlantVec(kP5, {0, 0, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.s);
    PlantVec(kP1, c.d);
    EXPECT_EQ(kSegmentHitsTriangle(kP0, kP1, kP2, kP3, kP4, kP5, -1.0f), c.expected);
  }
}

}  // namespace
}  // namespace tavo::render::collision::test
