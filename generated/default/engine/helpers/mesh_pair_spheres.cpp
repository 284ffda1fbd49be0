// A sphere set of mesh A swept against the spheres of a sphere set of mesh B, which stand still: a
// sweep contact where the moving sphere first touches, or a resting contact that pushes its
// current position out when it touched already at the start.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/helpers/mesh_pair_api.h"
#include "engine/helpers/mesh_pair_internal.h"
#include "render/collision/collision_api.h"

namespace tavo::engine::helpers::mesh_pair {

namespace collision = render::collision;

void SweepSphereAgainstSphere(QueryPtr qp) {
  vdk::guest::Enter(kSweepSphereAgainstSphere);
  MeshPairQuery& q = *qp;
  const vdk::GuestPtr<SphereElement> target(q.target_entry);
  const uint32_t p_at = MeshView(q.mesh_b).Vertex(target->center);
  if (p_at == 0) return;
  q.center_vertex_b = p_at;
  const float rb = target->radius;
  const uint32_t slot1_at = qp.address() + offsetof(MeshPairQuery, slot1_center);
  const uint32_t previous_at = qp.address() + offsetof(MeshPairQuery, previous_center);
  if (collision::kPointInSphere(slot1_at, p_at, rb + q.slot1_radius) == 0) return;
  const Vec forward = Negate(Load(q.back));
  SelectCurrentSphere(qp);
  const float r = q.slot1_radius;
  const float reach = rb + r;
  const Vec c = Load(q.slot1_center);
  const Vec p = LoadAt(p_at);
  const uint32_t transform_b = q.transform_b;
  const float entry_radius = vdk::GuestPtr<SphereElement>(q.sphere_entry)->radius;

  if (collision::kPointInSphere(previous_at, p_at, reach) == 0) {
    // Sweep: the centre's path against the sphere of both radii about B's centre.
    const Cell center(TransformPointOf(transform_b, c));
    const Cell motion(forward);
    vdk::guest::StackLocal<vdk::be_f32> t;
    const Cell hit;
    const Cell normal;
    if (reach == 0.0f) return;  // two point spheres give no contact normal
    if (collision::kTraceSegmentSphere(previous_at, motion.address(), p_at, reach, t.address(),
                                       hit.address(), normal.address()) == 0)
      return;
    const Vec h = hit.get();
    const float k = r / reach;
    const Vec to_p = Sub(p, h);
    const Cell point(TransformPointOf(
        transform_b, Vec{Fmadd(to_p.x, k, h.x), Fmadd(to_p.y, k, h.y), Fmadd(to_p.z, k, h.z)}));
    normal.set(TransformNormalOf(transform_b, normal.get()));
    const float zero = *image::kZero;
    const Cell push(Vec{zero, zero, zero});
    motion.set(TransformDirectionOf(transform_b, forward));
    FileContact(qp, {static_cast<float>(*t), push.address(), point.address(), normal.address(),
                     kContactSphere, motion.address(), center.address(), entry_radius});
    return;
  }

  // Resting: push the current centre out along the line from B's centre.
  const Vec d = Sub(c, p);
  if (IsZero(d)) return;
  const Vec dw = TransformDirectionOf(transform_b, d);
  const float length = std::sqrt(Dot(dw, dw));
  if (length == 0.0f) return;  // no direction in world space
  const Cell normal(Scale(dw, *image::kOne / length));
  const Vec n = normal.get();
  const Vec pw = TransformPointOf(transform_b, p);
  const Cell point(Vec{Fmadd(rb, n.x, pw.x), Fmadd(rb, n.y, pw.y), Fmadd(rb, n.z, pw.z)});
  const Cell push(Sub(Scale(n, *image::kImageFloat5DA0 + reach), dw));
  const Cell motion(TransformDirectionOf(transform_b, forward));
  const Cell center(TransformPointOf(transform_b, c));
  FileContact(qp, {*image::kMinusOne, push.address(), point.address(), normal.address(),
                   kContactSphere, motion.address(), center.address(), entry_radius});
}
VDK_GUEST_FUNCTION(kSweepSphereAgainstSphere, SweepSphereAgainstSphere);

void CollideSphereSetWithSphereSet(QueryPtr qp) {
  vdk::guest::Enter(kCollideSphereSetWithSphereSet);
  *kCurrentMeshPairQuery = qp.address();
  MeshPairQuery& q = *qp;
  const vdk::GuestPtr<ElementPart> set_a(q.sphere_set_a);
  const vdk::GuestPtr<ElementPart> set_b(q.sphere_set_b);
  for (int32_t i = 0; i < set_a->elementCount; ++i) {
    if (!PlaceSphere(qp, i)) continue;
    const uint32_t surface = vdk::GuestPtr<SphereElement>(q.sphere_entry)->surface;
    for (int32_t j = 0; j < set_b->elementCount; ++j) {
      const uint32_t entry = set_b->elements + 12u * static_cast<uint32_t>(j);
      q.target_entry = entry;
      q.sphere_surface = surface;
      q.target_surface = vdk::GuestPtr<SphereElement>(entry)->surface;
      SweepSphereAgainstSphere(qp);
    }
  }
}
VDK_GUEST_FUNCTION(kCollideSphereSetWithSphereSet, CollideSphereSetWithSphereSet);

}  // namespace tavo::engine::helpers::mesh_pair
