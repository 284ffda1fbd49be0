// The region code of a point against a box, for callers that hold the point and the box as host
// floats: bit 1 x below the minimum, 2 x above the maximum, 4 and 8 for y, 16 and 32 for z. The
// maximum is tested only when the minimum did not fire; a NaN sets neither bit. geometry::OutcodeOf
// is this on a box read from guest memory.
#pragma once

#include <cstdint>

#include "render/collision/geometry.h"

namespace tavo::render::collision {

inline uint32_t PointOutcode(const geometry::Point& p, const geometry::Point& min,
                             const geometry::Point& max) {
  // Without branches: the tree build asks this of every corner of its candidates, whose bits
  // follow no pattern.
  uint32_t code = 0;
  for (int k = 0; k < 3; ++k) {
    const uint32_t below = p.c[k] < min.c[k] ? 1u : 0u;
    const uint32_t above = (p.c[k] > max.c[k] ? 1u : 0u) & (below ^ 1u);
    code |= (below | (above << 1)) << (2 * k);
  }
  return code;
}

}  // namespace tavo::render::collision
