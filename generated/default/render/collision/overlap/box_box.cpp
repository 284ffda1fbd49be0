// Box against box overlap.
#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"

namespace tavo::render::collision {

// Intersects the two boxes' intervals axis by axis and returns 0 at the first axis where they are
// disjoint, 1 if none is.
uint32_t BoxesOverlap(uint32_t a_min, uint32_t a_max, uint32_t b_min, uint32_t b_max) {
  vdk::guest::Enter(kBoxesOverlap);
  const geometry::Point amin = geometry::Load(a_min);
  const geometry::Point amax = geometry::Load(a_max);
  const geometry::Point bmin = geometry::Load(b_min);
  const geometry::Point bmax = geometry::Load(b_max);
  for (int k = 0; k < 3; ++k) {
    const float low = amin.c[k] > bmin.c[k] ? amin.c[k] : bmin.c[k];
    const float high = amax.c[k] < bmax.c[k] ? amax.c[k] : bmax.c[k];
    // Strict, so touching boxes overlap: [0, 2] against [2, 5] gives low = high = 2 and goes on.
    if (low > high) return 0;
  }
  return 1;
}
VDK_GUEST_FUNCTION(kBoxesOverlap, BoxesOverlap);

}  // namespace tavo::render::collision
