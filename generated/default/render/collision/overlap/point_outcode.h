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
  uint32_t code = 0;
  for (int k = 0; k < 3; ++k) {
    if (p.c[k] < min.c[k]) {
      code |= 1u << (2 * k);
    } else if (p.c[k] > max.c[k]) {
      code |= 2u << (2 * k);
    }
  }
  return code;
}

}  // namespace tavo::render::collision
