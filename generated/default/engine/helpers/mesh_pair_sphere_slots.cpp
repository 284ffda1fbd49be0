// The sphere slots of the mesh-pair query: the sweep bound that encloses a sphere's whole motion,
// the choice of which sphere the tests read, the placing of a sphere of mesh A for its tests, and
// the filing of a contact.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/helpers/mesh_pair_api.h"
#include "engine/helpers/mesh_pair_internal.h"
#include "render/collision/collision_api.h"

namespace tavo::engine::helpers::mesh_pair {

namespace {

// Exchanges the two slots' centre and radius words.
void SwapSlots(MeshPairQuery& q) {
  auto* a = reinterpret_cast<vdk::be_u32*>(&q.slot1_center);
  auto* b = reinterpret_cast<vdk::be_u32*>(&q.slot2_center);
  for (int k = 0; k < 3; ++k) {
    // The words move as integers, so the exact bit patterns change places and no float arithmetic
    // touches them.
    const uint32_t t = a[k];
    a[k] = static_cast<uint32_t>(b[k]);
    b[k] = t;
  }
  auto& ra = *reinterpret_cast<vdk::be_u32*>(&q.slot1_radius);
  auto& rb = *reinterpret_cast<vdk::be_u32*>(&q.slot2_radius);
  const uint32_t t = ra;
  ra = static_cast<uint32_t>(rb);
  rb = t;
}

}  // namespace

// Leaves the bound in slot 1 and the current sphere in slot 2. The flag records which of the two
// slot 1 holds.
void BeginSphereSweepBound(QueryPtr qp) {
  vdk::guest::Enter(kBeginSphereSweepBound);
  MeshPairQuery& q = *qp;
  q.slot2_center = q.slot1_center;
  q.slot2_radius = q.slot1_radius;  // both bit copies
  const Vec back = Load(q.back);
  const float length_sq = Fmadd(back.z, back.z, Fmadd(back.y, back.y, back.x * back.x));
  // For so short a motion both slots stay equal, so the later swaps change the flag but not the
  // sphere that is read.
  if (length_sq < *image::kImageFloat5DA0) {
    q.sweep_bound_active = 0;
    return;
  }
  const float length = std::sqrt(length_sq);
  q.sweep_bound_active = 1;
  const float half = *image::kHalf;
  const Vec c = Load(q.slot1_center);
  Store(q.slot1_center, Add(c, Scale(back, half)));
  // With radius 1 and a motion of length 4 this gives 0.5 * (1 * 2 + 4) = 3. Around the midpoint
  // that reaches one radius past both ends of the path.
  q.slot1_radius = half * Fmadd(q.slot1_radius, *image::kTwo, length);
}
VDK_GUEST_FUNCTION(kBeginSphereSweepBound, BeginSphereSweepBound);

void SelectSweepBoundSphere(QueryPtr qp) {
  vdk::guest::Enter(kSelectSweepBoundSphere);
  // A swap undoes itself, so without this test a second selection in a row would bring the wrong
  // sphere back into slot 1.
  if (qp->sweep_bound_active != 0) return;
  SwapSlots(*qp);
  qp->sweep_bound_active = 1;
}
VDK_GUEST_FUNCTION(kSelectSweepBoundSphere, SelectSweepBoundSphere);

void SelectCurrentSphere(QueryPtr qp) {
  vdk::guest::Enter(kSelectCurrentSphere);
  if (qp->sweep_bound_active == 0) return;
  SwapSlots(*qp);
  qp->sweep_bound_active = 0;
}
VDK_GUEST_FUNCTION(kSelectCurrentSphere, SelectCurrentSphere);

bool PlaceSphere(QueryPtr qp, int32_t i) {
  MeshPairQuery& q = *qp;
  const vdk::GuestPtr<ElementPart> set(q.sphere_set_a);
  const vdk::GuestPtr<SphereElement> entry(set->elements + 12u * static_cast<uint32_t>(i));
  const uint32_t vertex = MeshView(q.mesh_a).Vertex(entry->center);
  // Nothing in the query has changed yet at this point, so the caller must skip the sphere or it
  // would test the one placed before.
  if (vertex == 0) return false;
  q.sphere_entry = entry.address();
  q.center_vertex_a = vertex;
  const Vec v = LoadAt(vertex);
  const Vec current = TransformPointOf(qp.address() + offsetof(MeshPairQuery, current_in_b), v);
  const Vec previous = TransformPointOf(qp.address() + offsetof(MeshPairQuery, previous_in_b), v);
  Store(q.slot1_center, current);
  Store(q.previous_center, previous);
  Store(q.back, Sub(previous, current));
  // The tests run in B's space, so the radius is divided by B's scale to match the transformed
  // centres.
  q.slot1_radius = entry->radius / q.scale_b;
  // This must come last, because it reads the centre, the radius and the back vector stored above.
  BeginSphereSweepBound(qp);
  return true;
}

// The surfaces and contact words come from the query, so the caller must set them for the current
// pair before any test can file a contact.
void FileContact(QueryPtr qp, const ContactArgs& c) {
  const MeshPairQuery& q = *qp;
  render::collision::kAddContact(c.time, c.push, c.point, c.normal, q.sphere_surface,
                                 q.target_surface, 3, c.kind, q.contact_word, q.contact_value,
                                 c.motion, c.radius, c.center);
}

}  // namespace tavo::engine::helpers::mesh_pair
