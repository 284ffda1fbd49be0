// A sphere set of mesh A swept against a triangle set of mesh B: each selected sphere against the
// face of every triangle and against its three edges. A contact is resting when the sphere
// already touched at its previous position (it carries a push out and a fixed time), else a
// sweep contact at the fraction of the motion where it first touches (no push).
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/helpers/mesh_pair_api.h"
#include "engine/helpers/mesh_pair_internal.h"
#include "render/collision/collision_api.h"

namespace tavo::engine::helpers::mesh_pair {

namespace {

namespace collision = render::collision;

uint32_t FieldAddress(QueryPtr q, size_t offset) {
  return q.address() + static_cast<uint32_t>(offset);
}

// Which normal an edge contact carries: the direction from the edge when the triangle faces up
// enough and the direction lies within the edge's range, else the face normal.
Vec ChooseEdgeNormal(const Vec& n, const Vec& face, uint32_t edge_record) {
  // The limit and the edge record belong to the same edge: TestTriangleSide stores the one in a
  // global and passes the other just before the edge test.
  const float limit = vdk::guest::At<vdk::be_f32>(kCurrentEdgeLimit.address());
  const float along = Dot(LoadAt(edge_record), n);
  // The face's z is read in B's own space, before any transform to world space. A direction
  // exactly at the limit still counts as within range.
  if (static_cast<double>(face.z) > *kEdgeNormalMinUp && !(along < limit)) return n;
  return face;
}

}  // namespace

// Needs a sphere placed by PlaceSphere and triangle_index set. Returns 1 when it filed a contact
// and 0 otherwise.
uint8_t SweepSphereAgainstTriangleFace(QueryPtr qp, uint32_t /*unused*/) {
  vdk::guest::Enter(kSweepSphereAgainstTriangleFace);
  MeshPairQuery& q = *qp;
  const MeshView mesh_b(q.mesh_b);
  const vdk::GuestPtr<TrianglePart> part(q.triangle_part);
  // The index is stored as a signed 16-bit value and read back unsigned, so triangle 40000, stored
  // as -25536, comes back as 40000.
  const int32_t j = static_cast<uint16_t>(q.triangle_index);
  if (j < 0 || j >= part->triangleCount) return 0;
  const Corners corners = TriangleCorners(mesh_b, part, j);
  if (!corners.ok()) return 0;
  const uint32_t normal_at = P(part->faceNormals).address() + 12u * static_cast<uint32_t>(j);
  const Vec p0 = LoadAt(corners.v[0]);
  const Vec n = LoadAt(normal_at);
  const float d = Fmadd(n.z, p0.z, Fmadd(n.x, p0.x, n.y * p0.y));
  // With this sign a point x lies on the plane when dot(n, x) + w is 0.
  const float w = -d;
  const float probe_factor = *image::kImageFloatF4FC;

  // Broad test: the bound's diameter along the normal must cross the triangle.
  SelectSweepBoundSphere(qp);
  {
    // The probe is a line through the sphere's centre along the face normal. It starts one radius
    // out on the normal's side, so its length follows the radius of whichever sphere slot 1 holds.
    const Vec rn = Scale(n, q.slot1_radius);
    const Cell start(Add(Load(q.slot1_center), rn));
    const Cell vector(Scale(rn, probe_factor));
    if (collision::kSegmentHitsTriangle(start.address(), vector.address(), corners.v[0],
                                        corners.v[1], corners.v[2], normal_at, w) == 0)
      return 0;
  }
  // The bound has done its work, and the loads below must see the real sphere. An early return
  // above leaves the bound selected, which is harmless because each test selects the sphere it
  // needs first.
  SelectCurrentSphere(qp);
  const Vec c = Load(q.slot1_center);
  const float r = q.slot1_radius;
  const Vec o = Load(q.previous_center);
  const Vec forward = Negate(Load(q.back));
  // The contact carries the radius as the sphere entry holds it, not the one divided by B's scale
  // that the tests use.
  const float entry_radius = vdk::GuestPtr<SphereElement>(q.sphere_entry)->radius;
  const uint32_t transform_b = q.transform_b;

  // The same probe is now made with the real radius at the previous centre, which decides between
  // a resting and a sweep contact.
  const Vec rn = Scale(n, r);
  const Cell start(Add(o, rn));
  const Cell vector(Scale(rn, probe_factor));
  if (collision::kSegmentHitsTriangle(start.address(), vector.address(), corners.v[0],
                                      corners.v[1], corners.v[2], normal_at, w) != 0) {
    // Resting: the sphere straddled the face before; push it out of the plane.
    const Vec to_p0 = Sub(p0, c);
    // This is the signed distance from the current centre to the plane along n, negative when the
    // centre is on the normal's side. With radius 2 and a centre 0.5 above the plane, s is -0.5
    // and the depth 1.5, and a push of 1.5 leaves the centre 2 above it.
    const float s = Fmadd(to_p0.z, n.z, Fmadd(to_p0.x, n.x, to_p0.y * n.y));
    const float depth = s + r;
    // A sphere that touched before but has since moved clear has no depth left. A centre 3 above
    // the plane with radius 2 gives -1 and files nothing.
    if (!(depth > *image::kZero)) return 0;
    // The foot is the current centre dropped onto the plane. It must lie inside the triangle, or
    // the sphere is only over the plane beyond the face.
    const Cell foot(Add(c, Scale(n, s)));
    if (collision::kPointInTriangle(foot.address(), corners.v[0], corners.v[1], corners.v[2],
                                    normal_at) == 0)
      return 0;
    const Cell push(TransformDirectionOf(transform_b, Scale(n, depth)));
    // The cell is reused as the world-space contact point, so this must follow the triangle test,
    // which needs it in B's space.
    foot.set(TransformPointOf(transform_b, foot.get()));
    const Cell normal(TransformNormalOf(transform_b, n));
    const Cell motion(TransformDirectionOf(transform_b, forward));
    const Cell center(TransformPointOf(transform_b, c));
    FileContact(qp, {*image::kMinusOne, push.address(), foot.address(), normal.address(),
                     kContactFace, motion.address(), center.address(), entry_radius});
    return 1;
  }

  // Sweep: the sphere's leading point travels along the motion into the face.
  const Cell ray_start(Vec{Fmadd(n.x, -r, o.x), Fmadd(n.y, -r, o.y), Fmadd(n.z, -r, o.z)});
  const Cell ray(forward);
  // This is how much the height above the plane changes over the whole motion. From a height of 4,
  // a slope of -8 reaches the plane at the fraction 0.5.
  const float slope = Dot(n, forward);
  vdk::guest::StackLocal<vdk::be_f32> t;
  const Cell hit;
  if (collision::kTraceSegmentTriangleOnPlane(ray_start.address(), ray.address(), corners.v[0],
                                              corners.v[1], corners.v[2], normal_at, w, slope,
                                              t.address(), hit.address()) == 0)
    return 0;
  hit.set(TransformPointOf(transform_b, hit.get()));
  const Cell normal(TransformNormalOf(transform_b, n));
  const Cell motion(TransformDirectionOf(transform_b, forward));
  const Cell center(TransformPointOf(transform_b, c));
  const float zero = *image::kZero;
  const Cell push(Vec{zero, zero, zero});
  FileContact(qp, {static_cast<float>(*t), push.address(), hit.address(), normal.address(),
                   kContactFace, motion.address(), center.address(), entry_radius});
  return 1;
}
VDK_GUEST_FUNCTION(kSweepSphereAgainstTriangleFace, SweepSphereAgainstTriangleFace);

// Besides a placed sphere, this needs the edge fields of the query and the two globals that
// TestTriangleSide fills.
void SweepSphereAgainstTriangleEdge(QueryPtr qp, uint32_t edge_record) {
  vdk::guest::Enter(kSweepSphereAgainstTriangleEdge);
  MeshPairQuery& q = *qp;
  // The face test before may have left either sphere in slot 1, so the bound is selected again for
  // the broad test.
  SelectSweepBoundSphere(qp);
  const Vec e = Load(q.edge_vector);
  // An edge whose ends coincide has no direction to test along.
  if (IsZero(e)) return;
  const uint32_t p0_at = q.edge_start;
  const uint32_t edge_at = FieldAddress(qp, offsetof(MeshPairQuery, edge_vector));
  if (collision::kSegmentHitsSphere(p0_at, edge_at,
                                    FieldAddress(qp, offsetof(MeshPairQuery, slot1_center)),
                                    q.slot1_radius) == 0)
    return;
  const Vec forward = Negate(Load(q.back));
  SelectCurrentSphere(qp);
  const Vec c = Load(q.slot1_center);
  const float r = q.slot1_radius;
  const Vec p0 = LoadAt(p0_at);
  const Vec third = LoadAt(q.opposite_vertex);
  const Vec face = LoadAt(static_cast<uint32_t>(*kCurrentFaceNormalPtr));
  const uint32_t transform_b = q.transform_b;
  const float entry_radius = vdk::GuestPtr<SphereElement>(q.sphere_entry)->radius;
  const float one = *image::kOne;

  if (collision::kSegmentHitsSphere(p0_at, edge_at,
                                    FieldAddress(qp, offsetof(MeshPairQuery, previous_center)),
                                    r) != 0) {
    // Resting: push the current sphere off the edge's nearest point.
    const float ee = Dot(e, e);
    // The edge can be nonzero and still square to zero: a component of 1e-30 squares to 1e-60,
    // which is below the smallest float.
    if (ee == 0.0f) return;  // an edge too short to give a parameter
    // This projects the centre onto the edge. For an edge (4, 0, 0) and a centre at (1, 2, 0) from
    // its start, t is 4 / 16 = 0.25, so the closest point is 1 along the edge. The clamp below
    // then keeps t between two fixed limits.
    float t = Dot(e, Sub(c, p0)) / ee;
    if (t < *image::kImageFloat1502C)
      t = *image::kImageFloat1502C;
    else if (t > *kEdgeParamMax)
      t = *kEdgeParamMax;
    const Vec closest{Fmadd(t, e.x, p0.x), Fmadd(t, e.y, p0.y), Fmadd(t, e.z, p0.z)};
    const Vec d = Sub(c, closest);
    const float length = std::sqrt(Dot(d, d));
    if (length == 0.0f) return;  // no direction off the edge
    const Vec n = Scale(d, one / length);
    const Vec chosen = ChooseEdgeNormal(n, face, edge_record);
    const Cell normal(TransformNormalOf(transform_b, chosen));
    const Vec nw = normal.get();
    const Vec dw = TransformDirectionOf(transform_b, d);
    // The world radius less the distance already covered along the chosen normal. With scale 1,
    // radius 2 and an offset of 0.5 along the normal, the push is 1.5. When the face normal was
    // chosen, only the offset's part along it counts.
    const float depth = Fmadd(q.scale_b, r, -Dot(nw, dw));
    const Cell push(Scale(nw, depth));
    // The kind compares heights in B's space: a contact at z 5 with the opposite corner at z 3 is
    // high, and equal heights count as low.
    const uint32_t kind = closest.z > third.z ? kContactEdgeHigh : kContactEdgeLow;
    const Cell point(TransformPointOf(transform_b, closest));
    const Cell motion(TransformDirectionOf(transform_b, forward));
    const Cell center(TransformPointOf(transform_b, c));
    FileContact(qp, {*image::kMinusOne, push.address(), point.address(), normal.address(), kind,
                     motion.address(), center.address(), entry_radius});
    return;
  }

  // Sweep: where the moving sphere first touches the edge.
  if (r == 0.0f) return;  // a point sphere gives no contact normal
  // The motion is in B's space for the sweep. The same cell is set to the world direction
  // afterwards, for the contact.
  const Cell motion(forward);
  vdk::guest::StackLocal<vdk::be_f32> t;
  const Cell at_contact;
  const Cell on_edge;
  if (collision::kSweepSphereAgainstSegment(
          FieldAddress(qp, offsetof(MeshPairQuery, previous_center)), motion.address(), p0_at,
          edge_at, 0, t.address(), at_contact.address(), on_edge.address(), r) == 0)
    return;
  const Vec q_point = on_edge.get();
  const uint32_t kind = q_point.z > third.z ? kContactEdgeHigh : kContactEdgeLow;
  const Cell point(TransformPointOf(transform_b, q_point));
  // At first touch the centre is one radius from the edge point, so dividing by r gives a unit
  // direction without a square root.
  const Vec n = Scale(Sub(at_contact.get(), q_point), one / r);
  const Cell normal(TransformNormalOf(transform_b, ChooseEdgeNormal(n, face, edge_record)));
  motion.set(TransformDirectionOf(transform_b, forward));
  const float zero = *image::kZero;
  const Cell push(Vec{zero, zero, zero});
  const Cell center(TransformPointOf(transform_b, c));
  FileContact(qp, {static_cast<float>(*t), push.address(), point.address(), normal.address(), kind,
                   motion.address(), center.address(), entry_radius});
}
VDK_GUEST_FUNCTION(kSweepSphereAgainstTriangleEdge, SweepSphereAgainstTriangleEdge);

void TestTriangleSide(QueryPtr qp, vdk::GuestPtr<TrianglePart> part, const Corners& corners,
                      int32_t j, int32_t k) {
  MeshPairQuery& q = *qp;
  const int32_t edge = P(part->triangleEdges)[j].v[k];
  if (edge >= part->edgeCount) return;
  // Side k runs from corner k to the next one, and the corner left over is the opposite one. For k
  // = 2 the side goes from corner 2 to corner 0, with corner 1 opposite.
  const uint32_t a = corners.v[k], b = corners.v[(k + 1) % 3], c = corners.v[(k + 2) % 3];
  q.edge_start = a;
  Store(q.edge_vector, Sub(LoadAt(b), LoadAt(a)));
  q.opposite_vertex = c;
  const uint32_t e = static_cast<uint32_t>(edge);
  *kCurrentEdgeLimit = vdk::guest::At<vdk::be_u32>(P(part->edgeCosines).address() + 4u * e);
  *kCurrentFaceNormalPtr = P(part->faceNormals).address() + 12u * static_cast<uint32_t>(j);
  // The query's edge fields and both globals must describe this side by now, because the edge test
  // takes only the edge record as an argument.
  SweepSphereAgainstTriangleEdge(qp, P(part->edgeNormals).address() + 12u * e);
}

void CollideSphereSetWithTriangleSet(QueryPtr qp) {
  vdk::guest::Enter(kCollideSphereSetWithTriangleSet);
  MeshPairQuery& q = *qp;
  const vdk::GuestPtr<ElementPart> set(q.sphere_set_a);
  const vdk::GuestPtr<TrianglePart> part(q.triangle_part);
  const MeshView mesh_b(q.mesh_b);
  for (int32_t i = 0; i < set->elementCount; ++i) {
    const uint32_t mask = q.selection_mask;
    if (mask != 0xFFFFFFFFu) {
      // A mask of all ones selects every sphere. Otherwise the bit repeats every 64 spheres and
      // only the first 32 of each run can be chosen: sphere 67 uses bit 3, while sphere 40 is
      // always skipped.
      const int32_t bit = i % 64;
      if (bit >= 32 || ((mask >> bit) & 1u) == 0) continue;
    }
    if (!PlaceSphere(qp, i)) continue;
    q.triangle_index = 0;
    const uint32_t surface = vdk::GuestPtr<SphereElement>(q.sphere_entry)->surface;
    for (int32_t j = 0; j < part->triangleCount; ++j) {
      // The face test takes the triangle from this field, not from an argument.
      q.triangle_index = static_cast<int16_t>(j);
      q.sphere_surface = surface;
      q.target_surface = part->surface;
      const Corners corners = TriangleCorners(mesh_b, part, j);
      if (!corners.ok()) continue;
      // The result is ignored, so a face contact does not stop the edge tests and one triangle can
      // file several contacts.
      SweepSphereAgainstTriangleFace(qp, 0);
      for (int32_t k = 0; k < 3; ++k) TestTriangleSide(qp, part, corners, j, k);
    }
  }
}
VDK_GUEST_FUNCTION(kCollideSphereSetWithTriangleSet, CollideSphereSetWithTriangleSet);

}  // namespace tavo::engine::helpers::mesh_pair
