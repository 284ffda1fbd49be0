// Ray against box: the face chosen from the outcodes of the start and the far point, the
// parameter, the inside byte, and the yes-or-no form, on the box (0, 0, 0) to (2, 2, 2).
#include <cmath>
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_primitive_fixture.h"

namespace tavo::render::collision::test {
namespace {

struct RayBoxCase {
  const char* name;
  Vec start, far_point, direction;
  uint32_t result;
  std::optional<uint8_t> inside;  // nullopt: the byte is not written
  std::optional<float> t;         // nullopt: the parameter is not written
};

class RayBoxTest : public CollisionPrimitiveTest {
 protected:
  void PlantRay(const Vec& start, const Vec& far_point, const Vec& direction) {
    PlantVec(kP0, start);
    PlantVec(kP1, far_point);
    PlantVec(kP2, direction);
    PlantVec(kP3, {0, 0, 0});
    PlantVec(kP4, {2, 2, 2});
  }
};

TEST_F(RayBoxTest, IntersectRayBoxChoosesTheFaceAndReportsItsParameter) {
  const RayBoxCase cases[] = {
      // Both points inside: the face the direction points to, left through (inside 1).
      {"inside, leaves through max x", {1, 1, 1}, {1.5f, 1, 1}, {1, 0, 0}, 1, 1, 1.0f},
      {"inside, leaves through min y", {1, 1, 1}, {1, 0.5f, 1}, {0, -4, 0}, 1, 1, 0.25f},
      {"inside, zero direction tries no face", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, 0, {}, {}},
      // Only the start inside: the far point's faces.
      {"start inside, far beyond max x", {1, 1, 1}, {3, 1, 1}, {1, 0, 0}, 1, 1, 1.0f},
      {"start inside, leaves at the corner edge", {1, 1, 1}, {3, 3, 1}, {1, 1, 0}, 1, 1, 1.0f},
      // A start on the face plane crossing it at t = -0.0, which is not below zero.
      {"start on min x moving out", {0, 1, 1}, {-1, 1, 1}, {-1, 0, 0}, 1, 1, -0.0f},
      // The start outside: the start's faces, entered (inside 0).
      {"enters through min x", {-1, 1, 1}, {3, 1, 1}, {1, 0, 0}, 1, 0, 1.0f},
      {"grazes the max y edge of min x", {-1, 2, 1}, {3, 2, 1}, {1, 0, 0}, 1, 0, 1.0f},
      {"enters at the min corner", {-1, -1, -1}, {3, 3, 3}, {1, 1, 1}, 1, 0, 1.0f},
      {"beyond max y at both points, level", {-1, 3, 1}, {3, 3, 1}, {1, 0, 0}, 0, {}, {}},
      {"the only face lies behind", {3, 1, 1}, {-1, 1, 1}, {1, 0, 0}, 0, {}, -1.0f},
      // Both points beyond one face plane: only the faces the direction turns towards.
      {"box beyond the far point", {-4, 1, 1}, {-3, 1, 1}, {1, 0, 0}, 1, 0, 4.0f},
      {"box behind both points", {3, 1, 1}, {4, 1, 1}, {1, 0, 0}, 0, {}, {}},
      {"min x missed, min y crossed", {-1, -4, 1}, {-0.5f, -3, 1}, {0.5f, 1, 0}, 1, 0, 4.0f},
      {"min x turned away, min y beside", {-1, -4, 1}, {-0.5f, -3, 1}, {-0.5f, 1, 0}, 0, {}, 4.0f},
  };
  for (const RayBoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlantRay(c.start, c.far_point, c.direction);
    ResetOutputs();
    EXPECT_EQ(kIntersectRayBox(kP0, kP1, kP2, kP3, kP4, kOutByte, kOutT), c.result);
    if (c.inside) {
      EXPECT_EQ(ReadU8(kOutByte), *c.inside);
    } else {
      EXPECT_TRUE(ByteUntouched());
    }
    if (c.t) {
      EXPECT_EQ(ReadU32(kOutT), Bits(*c.t));
    } else {
      EXPECT_TRUE(Untouched(kOutT));
    }
  }
}

TEST_F(RayBoxTest, IntersectRayBoxCrossingRoundsOnceOnTheOtherAxes) {
  // Entering min x at t = 1/3: y = 0.1 + 0.3 * t with one rounding, which differs from the
  // product rounded first. A box whose max y is that value has the crossing on its border.
  const float t = 1.0f / 3.0f;
  const float y = Fused(t, 0.3f, 0.1f);
  volatile float product = t * 0.3f;
  ASSERT_NE(Bits(y), Bits(product + 0.1f));
  PlantRay({-1, 0.1f, 1}, {3, 0.1f, 1}, {3, 0.3f, 0});
  PlantVec(kP4, {2, y, 2});
  ResetOutputs();
  EXPECT_EQ(kIntersectRayBox(kP0, kP1, kP2, kP3, kP4, kOutByte, kOutT), 1u);
  EXPECT_EQ(ReadU32(kOutT), Bits(t));
  PlantVec(kP4, {2, std::nextafter(y, 0.0f), 2});
  EXPECT_EQ(kIntersectRayBox(kP0, kP1, kP2, kP3, kP4, kOutByte, kOutT), 0u);
  EXPECT_EQ(kRayHitsBox(kP0, kP1, kP2, kP3, kP4), 0u);
  PlantVec(kP4, {2, y, 2});
  EXPECT_EQ(kRayHitsBox(kP0, kP1, kP2, kP3, kP4), 1u);
}

TEST_F(RayBoxTest, RayHitsBoxAnswersFromTheCandidateFacesOnly) {
  const RayBoxCase cases[] = {
      {"start inside", {1, 1, 1}, {9, 9, 9}, {0, 0, 0}, 1, {}, {}},
      {"start on the surface", {2, 2, 2}, {9, 9, 9}, {1, 1, 1}, 1, {}, {}},
      {"far point inside", {-5, 1, 1}, {1, 1, 1}, {-1, 0, 0}, 1, {}, {}},
      {"enters through min x", {-1, 1, 1}, {3, 1, 1}, {1, 0, 0}, 1, {}, {}},
      {"beyond the far point", {-4, 1, 1}, {-3, 1, 1}, {1, 0, 0}, 1, {}, {}},
      {"passes above", {-1, 3, 1}, {3, 3, 1}, {1, 0, 0}, 0, {}, {}},
      {"moving away across a common face", {3, 1, 1}, {4, 1, 1}, {1, 0, 0}, 0, {}, {}},
      // Beyond min x and min y at the start, min x only at the far point: min x alone is
      // tested (crossing at y = -0.5), though the line meets the min y face at t = 1.
      {"only the common face", {-0.5f, -1, 1}, {-0.25f, 1, 1}, {1, 1, 0}, 0, {}, {}},
      {"the start's two faces", {-0.5f, -1, 1}, {1, 3, 1}, {1, 1, 0}, 1, {}, {}},
      // Parallel to the common face's plane: that face is never reached.
      {"parallel to the common face", {-1, 1, 1}, {-2, 1, 1}, {0, 1, 0}, 0, {}, {}},
      // A zero direction never reaches the face (divided through, its crossing would be NaN on
      // the other axes and pass the rectangle test).
      {"zero direction, a common face", {-1, 1, 1}, {-2, 1, 1}, {0, 0, 0}, 0, {}, {}},
      {"the face lies behind", {3, 1, 1}, {-1, 1, 1}, {1, 0, 0}, 0, {}, {}},
  };
  for (const RayBoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlantRay(c.start, c.far_point, c.direction);
    EXPECT_EQ(kRayHitsBox(kP0, kP1, kP2, kP3, kP4), c.result);
  }
}

}  // namespace
}  // namespace tavo::render::collision::test
