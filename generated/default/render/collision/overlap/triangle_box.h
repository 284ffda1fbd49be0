// The triangle-box test for callers that hold the triangle's corners and the box as host floats
// and test many triangles against one box.
#pragma once

#include <cstdint>

#include "render/collision/geometry.h"

namespace tavo::render::collision {

// The box's twelve edge planes: for each edge its two weights and the corner's side, each
// product and the sum rounded on their own.
struct EdgePlanes {
  float wa[12], wb[12], corner_side[12];
};

// A box as the test uses it: its corners, its extent and its edge planes, formed once.
struct TriangleTestBox {
  geometry::Point min, max, extent;
  EdgePlanes planes;
};
TriangleTestBox TriangleTestBoxOf(const geometry::Point& min, const geometry::Point& max);

// IntersectTriangleBox's answer for the triangle (a, b, c) with its face normal at the guest
// address normal (read only when the test comes to the box's diagonals), without an output
// point.
bool TriangleMeetsBoxOnHost(const geometry::Point& a, const geometry::Point& b,
                            const geometry::Point& c, uint32_t normal, const TriangleTestBox& box);

}  // namespace tavo::render::collision
