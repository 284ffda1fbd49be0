// The distance between two scene nodes' world positions.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/scene/scene_records.h"
#include "motion/animation/animation_api.h"

namespace tavo::motion::animation {

float NodeDistance(uint32_t a, uint32_t b) {
  vdk::guest::Enter(kNodeDistance);
  using engine::scene::SceneNode;
  using engine::transform::RowOf;
  // Row 3 of each node's global matrix is its translation; the matrices are read as they stand,
  // with nothing brought up to date first.
  const auto pa = RowOf(engine::transform::MatrixOf(vdk::GuestPtr<SceneNode>(a)->global), 3);
  const auto pb = RowOf(engine::transform::MatrixOf(vdk::GuestPtr<SceneNode>(b)->global), 3);
  const float dx = pa->x - pb->x;
  const float dy = pa->y - pb->y;
  const float dz = pa->z - pb->z;
  // Differences of (3, 4, 0) sum to 9, then 25, then 25, giving 5.
  float s = dx * dx;
  s = vdk::ppc::Fmadd(dy, dy, s);
  s = vdk::ppc::Fmadd(dz, dz, s);
  return std::sqrt(s);
}
VDK_GUEST_FUNCTION(kNodeDistance, NodeDistance);

}  // namespace tavo::motion::animation
