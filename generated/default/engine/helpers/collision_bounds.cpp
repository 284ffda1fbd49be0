// The bounds test before two objects' meshes are swept against each other: X's sphere, placed
// and scaled by X's transform, against Y's box (moved by Y's translation only) or Y's sphere.
// A missing volume on either side does not overlap.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/helpers/mesh_pair_api.h"
#include "engine/helpers/mesh_pair_internal.h"
#include "engine/transform/transform_axes_api.h"
#include "render/collision/collision_api.h"
#include "script/console/console_api.h"

namespace tavo::engine::helpers::mesh_pair {

using render::collision::BoundingBox;
using render::collision::BoundingSphere;

uint8_t CollisionBoundsOverlap(uint32_t x_sphere, uint32_t x_transform, uint32_t y_volume,
                               uint32_t y_transform, uint8_t y_unscaled, uint32_t /*unused*/,
                               uint8_t y_is_box) {
  vdk::guest::Enter(kCollisionBoundsOverlap);
  if (x_sphere == 0 || y_volume == 0) return 0;
  const vdk::GuestPtr<BoundingSphere> x(x_sphere);
  const Vec cx = TransformPointOf(x_transform, Load(x->center));
  const float x_scale = transform::kGetTransformMaxScale(TransformAt(x_transform));
  const Vec ty = TranslationOf(y_transform);
  if (y_is_box != 0) {
    const vdk::GuestPtr<BoundingBox> y(y_volume);
    const Cell box_max(Add(Load(y->max), ty));
    const Cell box_min(Add(Load(y->min), ty));
    const Cell center(cx);
    const Cell lo, hi;
    render::collision::kBoxAroundSphere(lo.address(), hi.address(), center.address(),
                                        x->radius * x_scale);
    return script::console::kBoxesOverlap(box_max.address(), box_min.address(), hi.address(),
                                          lo.address()) != 0
               ? 1
               : 0;
  }
  const vdk::GuestPtr<BoundingSphere> y(y_volume);
  Vec cy;
  float ry;
  if (y_unscaled != 0) {
    cy = Add(Load(y->center), ty);
    ry = y->radius;
  } else {
    cy = TransformPointOf(y_transform, Load(y->center));
    ry = y->radius * transform::kGetTransformMaxScale(TransformAt(y_transform));
  }
  const float reach = Fmadd(x_scale, x->radius, ry);
  const Vec d = Sub(cx, cy);
  const float d2 = Fmadd(d.x, d.x, Fmadd(d.z, d.z, d.y * d.y));
  return d2 > reach * reach ? 0 : 1;
}
VDK_GUEST_FUNCTION(kCollisionBoundsOverlap, CollisionBoundsOverlap);

}  // namespace tavo::engine::helpers::mesh_pair
