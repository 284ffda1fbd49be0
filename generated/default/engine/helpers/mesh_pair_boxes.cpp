// A sphere set of mesh A against the axis-aligned boxes of a box set of mesh B. The boxes stay
// aligned only without rotation, so the spheres are moved into mesh B's space by the placements'
// translations alone, and the contact is handed on in mesh B's orientation.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/helpers/mesh_pair_api.h"
#include "engine/helpers/mesh_pair_internal.h"
#include "render/collision/collision_api.h"

namespace tavo::engine::helpers::mesh_pair {

namespace collision = render::collision;
using render::collision::BoxElement;

namespace {

// The box coordinate nearest c on one axis, and whether c lay within the box there.
float ClampAxis(float c, float lo, float hi, int& within) {
  if (c > hi) return hi;
  if (c < lo) return lo;
  // Both bounds count as within, so a centre exactly on a face is treated as inside. The test is
  // not redundant: a NaN fails all the comparisons, is returned unchanged and is not counted.
  if (lo <= c && c <= hi) ++within;
  return c;
}

}  // namespace

// Takes its input from the query alone, so the sphere's centres, radius and back vector and the
// box's two corner addresses must be set before the call. It works out one contact from the
// sphere's current centre, whichever test found the touch.
void SweepSphereAgainstBox(QueryPtr qp) {
  vdk::guest::Enter(kSweepSphereAgainstBox);
  MeshPairQuery& q = *qp;
  const Vec v1 = LoadAt(q.box_corner1), v2 = LoadAt(q.box_corner2);
  // Corner 1 must hold the lower coordinates, since h keeps the sign of v2 - m. Corners at 2 and 6
  // on an axis give m = 4 and h = 2, so lo = 2 and hi = 6.
  const Vec m = Scale(Add(v1, v2), *image::kHalf);
  const Vec h = Sub(v2, m);
  const Vec lo = Sub(m, h), hi = Add(m, h);
  // The calls below take guest addresses, so the bounds have to be in the query and not just in
  // host variables.
  Store(q.box_min, lo);
  Store(q.box_max, hi);
  const uint32_t base = qp.address();
  const uint32_t min_at = base + offsetof(MeshPairQuery, box_min);
  const uint32_t max_at = base + offsetof(MeshPairQuery, box_max);
  collision::kGetBoxCorners(base + offsetof(MeshPairQuery, box_corners), min_at, max_at);

  const uint32_t slot1_at = base + offsetof(MeshPairQuery, slot1_center);
  const uint32_t previous_at = base + offsetof(MeshPairQuery, previous_center);
  if (collision::kSphereOverlapsBox(slot1_at, q.slot1_radius, min_at, max_at) == 0) return;
  // This changes what slot 1 holds, so the radius and centre used from here on are read after it.
  SelectCurrentSphere(qp);
  // back is previous minus current; negated, it is the movement from previous to current.
  const Cell motion(Negate(Load(q.back)));
  const float r = q.slot1_radius;
  bool touches = collision::kSphereOverlapsBox(previous_at, r, min_at, max_at) != 0 ||
                 collision::kSphereOverlapsBox(slot1_at, r, min_at, max_at) != 0;
  // A fast sphere can be clear of the box at both ends and still have passed through it. The path
  // of its centre is then tested, and a hit counts only for t from 0 to 1, between the two
  // positions.
  if (!touches) {
    vdk::guest::StackLocal<vdk::be_f32> t;
    const Cell point, face;
    touches = collision::kIntersectSegmentBoxFace(previous_at, slot1_at, motion.address(), min_at,
                                                  max_at, t.address(), point.address(),
                                                  face.address()) != 0 &&
              *image::kZero <= *t && *t <= *image::kOne;
  }
  if (!touches) return;

  const Vec c = Load(q.slot1_center);
  int within = 0;
  const Vec p{ClampAxis(c.x, lo.x, hi.x, within), ClampAxis(c.y, lo.y, hi.y, within),
              ClampAxis(c.z, lo.z, hi.z, within)};
  Vec d, n;
  float length;
  if (within == 3) {
    // Inside: out through the nearest face (the first of equals).
    const float distances[6] = {hi.x - c.x, c.x - lo.x, hi.y - c.y,
                                c.y - lo.y, hi.z - c.z, c.z - lo.z};
    // The strict comparison keeps the lowest index on a tie. Indices run in pairs per axis, upper
    // face first, and bounds below must keep the same order as distances.
    int face = 0;
    for (int f = 1; f < 6; ++f)
      if (distances[f] < distances[face]) face = f;
    Vec target = c;
    const float bounds[6] = {hi.x, lo.x, hi.y, lo.y, hi.z, lo.z};
    (face < 2 ? target.x : face < 4 ? target.y : target.z) = bounds[face];
    d = Sub(target, c);
    length = std::sqrt(Dot(d, d));
    if (length == 0.0f) return;  // the centre on a face: no direction out
    n = Scale(d, *image::kOne / length);
  } else {
    d = Sub(p, c);
    length = std::sqrt(Dot(d, d));
    if (length == 0.0f) return;
    // d runs from the centre to the box here, so it is negated; in both branches n points the way
    // the sphere has to leave.
    n = Negate(Scale(d, *image::kOne / length));
  }
  // Outside, d and n are opposed and the depth is the radius less the distance: 3 - 1 = 2. Inside,
  // they agree and the distance to the face is added: 3 + 1 = 4.
  const float depth = Fmadd(d.z, n.z, Fmadd(d.y, n.y, d.x * n.x)) + r;
  const Cell push(Scale(n, depth));
  const Cell normal(n);
  const uint32_t transform_b = q.transform_b;
  // p was found in a space that differs by mesh B's translation alone, so adding that translation
  // back is enough.
  const Cell point(Add(p, TranslationOf(transform_b)));
  const Cell center(TransformPointOf(transform_b, c));
  FileContact(qp, {*image::kMinusOne, push.address(), point.address(), normal.address(),
                   kContactBox, motion.address(), center.address(), r});
}
VDK_GUEST_FUNCTION(kSweepSphereAgainstBox, SweepSphereAgainstBox);

void CollideSphereSetWithBoxSet(QueryPtr qp) {
  vdk::guest::Enter(kCollideSphereSetWithBoxSet);
  MeshPairQuery& q = *qp;
  const vdk::GuestPtr<ElementPart> set(q.sphere_set_a);
  const vdk::GuestPtr<ElementPart> boxes(q.box_part);
  const MeshView mesh_a(q.mesh_a), mesh_b(q.mesh_b);
  const Vec tb = TranslationOf(q.transform_b);
  // With mesh A's current translation at 10, its previous one at 6 and mesh B at 7, a vertex at 1
  // lands at 4 now and at 0 before, which makes back -4.
  const Vec to_current = Sub(TranslationOf(q.current_transform), tb);
  const Vec to_previous = Sub(TranslationOf(q.previous_transform), tb);
  for (int32_t i = 0; i < set->elementCount; ++i) {
    const vdk::GuestPtr<SphereElement> entry(set->elements + 12u * static_cast<uint32_t>(i));
    const uint32_t vertex = mesh_a.Vertex(entry->center);
    if (vertex == 0) continue;
    q.sphere_entry = entry.address();
    q.center_vertex_a = vertex;
    // The radius is brought to mesh B's scale: 6 at a scale of 2 becomes 3. The scale must not be
    // zero.
    q.slot1_radius = entry->radius / q.scale_b;
    const Vec v = LoadAt(vertex);
    const Vec c = Add(v, to_current), o = Add(v, to_previous);
    Store(q.slot1_center, c);
    Store(q.previous_center, o);
    Store(q.back, Sub(o, c));
    BeginSphereSweepBound(qp);
    for (int32_t j = 0; j < boxes->elementCount; ++j) {
      const vdk::GuestPtr<BoxElement> box(boxes->elements + 8u * static_cast<uint32_t>(j));
      const uint32_t corner1 = mesh_b.Vertex(box->minVertex);
      const uint32_t corner2 = mesh_b.Vertex(box->maxVertex);
      // Both addresses are read through in the sweep, so a box lacking either corner is passed
      // over.
      if (corner1 == 0 || corner2 == 0) continue;
      q.box_entry = box.address();
      q.box_corner1 = corner1;
      q.box_corner2 = corner2;
      q.sphere_surface = entry->surface;
      q.target_surface = box->surface;
      SweepSphereAgainstBox(qp);
    }
  }
}
VDK_GUEST_FUNCTION(kCollideSphereSetWithBoxSet, CollideSphereSetWithBoxSet);

}  // namespace tavo::engine::helpers::mesh_pair
