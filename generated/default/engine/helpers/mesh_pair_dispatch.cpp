// The mesh-pair test's entry and its dispatch: the query filled and its transforms built into mesh
// B's space, each sphere set of mesh A handed to the octree road or to the walk over mesh B's
// parts, with the part boxes as a first filter.
//
// The box masks live on the host, one word per box of mesh B whatever its box count; a part's box
// index outside the boxes is taken as no box.
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "engine/helpers/mesh_pair_api.h"
#include "engine/helpers/mesh_pair_internal.h"
#include "engine/transform/transform_axes_api.h"
#include "render/collision/collision_api.h"
#include "script/console/console_api.h"

namespace tavo::engine::helpers::mesh_pair {

namespace collision = render::collision;
using render::collision::BoundingBox;
using render::collision::BoxElement;

namespace {

// The box index a part of mesh B names: -1 for none, for kinds without one, and for an index
// outside the mesh's boxes.
int32_t PartBox(const MeshView& mesh, int32_t part) {
  if (!mesh.HasPartSlot(part)) return -1;
  const uint16_t kind = mesh.Kind(part);
  const uint32_t at = mesh.Part(part);
  // The kind decides which record type is read below, so the record must lie in guest memory
  // before its section field is touched.
  if (!PartInMemory(kind, at)) return -1;
  int32_t box;
  if (kind == render::collision::kPartTriangles)
    box = vdk::GuestPtr<TrianglePart>(at)->section;
  else if (kind == render::collision::kPartSpheres || kind == render::collision::kPartBoxes)
    box = vdk::GuestPtr<ElementPart>(at)->section;
  else
    return -1;
  return box >= 0 && box < mesh.box_count() ? box : -1;
}

// Sphere boxes of the current set at the current placement, each made once.
struct SphereBox {
  // False for a sphere whose centre vertex could not be found; its lo and hi are then meaningless
  // and it never sets a mask bit.
  bool placed;
  Vec lo, hi;
};

// Returns 1 when at least one placed sphere's box overlaps a box of mesh B, else 0. With stop set
// it returns at the first overlap, leaving the masks incomplete, so only the return value counts
// then.
uint8_t ComputeMasks(QueryPtr qp, std::vector<uint32_t>& masks, bool stop) {
  MeshPairQuery& q = *qp;
  const vdk::GuestPtr<ElementPart> set(q.sphere_set_a);
  const MeshView mesh_a(q.mesh_a), mesh_b(q.mesh_b);
  const uint32_t placement = qp.address() + offsetof(MeshPairQuery, current_in_b);
  const int32_t n = set->elementCount;
  std::vector<SphereBox> spheres(static_cast<size_t>(n));
  const Cell set_lo, set_hi, lo, hi, center;
  bool any_placed = false;
  for (int32_t k = 0; k < n; ++k) {
    const vdk::GuestPtr<SphereElement> entry(set->elements + 12u * static_cast<uint32_t>(k));
    const uint32_t vertex = mesh_a.Vertex(entry->center);
    if (vertex == 0) continue;
    center.set(TransformPointOf(placement, LoadAt(vertex)));
    // Centres are already in mesh B's space, so the radius is brought to the same units: radius 2
    // with scale_b 4 gives 0.5.
    const float radius = entry->radius / q.scale_b;
    collision::kBoxAroundSphere(lo.address(), hi.address(), center.address(), radius);
    spheres[k] = {true, lo.get(), hi.get()};
    // The first placed sphere seeds the set's union box and later ones grow it. It need not be
    // sphere 0, since unplaced spheres are skipped.
    if (!any_placed) {
      set_lo.set(lo.get());
      set_hi.set(hi.get());
      any_placed = true;
    } else {
      collision::kExtendBoxBySphere(set_lo.address(), set_hi.address(), center.address(), radius,
                                    set_lo.address(), set_hi.address());
    }
  }
  uint8_t result = 0;
  const int32_t boxes = mesh_b.box_count();
  // Zeroed before the early return, so a caller that copies the masks out still gets one word per
  // box when no sphere was placed.
  masks.assign(static_cast<size_t>(boxes), 0);
  if (!any_placed) return 0;
  for (int32_t j = 0; j < boxes; ++j) {
    const uint32_t box = mesh_b.BoxAddress(j);
    const uint32_t box_min = box + offsetof(BoundingBox, min);
    const uint32_t box_max = box + offsetof(BoundingBox, max);
    // The union box is tried first: a box of mesh B that misses it can't touch a single sphere,
    // which saves the inner loop.
    if (script::console::kBoxesOverlap(set_hi.address(), set_lo.address(), box_max, box_min) != 1)
      continue;
    for (int32_t k = 0; k < n; ++k) {
      if (!spheres[k].placed) continue;
      lo.set(spheres[k].lo);
      hi.set(spheres[k].hi);
      if (script::console::kBoxesOverlap(hi.address(), lo.address(), box_max, box_min) != 1)
        continue;
      // Sphere 5 sets bit 5 (0x20) and sphere 69 also shifts by 5. Sphere 40 gives shift 40, which
      // adds no bit though the result still becomes 1; the test below is needed because C++ leaves
      // a 32-bit shift by 32 or more undefined.
      const uint32_t shift = static_cast<uint32_t>(k) % 64;
      masks[j] |= shift < 32 ? 1u << shift : 0u;
      result = 1;
      if (stop) return 1;
    }
  }
  return result;
}

}  // namespace

bool PartInMemory(uint16_t kind, uint32_t part) {
  // count records of size bytes at the address: none to read, or all of them in memory.
  const auto whole = [](uint32_t address, uint64_t count, uint64_t size) {
    // An empty array passes whatever its address. Count and size are 64-bit, so their product
    // can't wrap as a 32-bit one could.
    return count == 0 || vdk::guest::HoldsBytes(address, count * size);
  };
  if (kind == render::collision::kPartTriangles) {
    // The fixed record is checked first, because the counts that size its arrays are read from it.
    if (!vdk::guest::Holds<TrianglePart>(part)) return false;
    const TrianglePart& t = vdk::guest::At<TrianglePart>(part);
    const uint64_t triangles = t.triangleCount, edges = t.edgeCount;
    constexpr uint64_t kCorners = sizeof(render::collision::TriangleCorners);
    constexpr uint64_t kVector = sizeof(transform::Vector3);
    // Triangles, face normals and edge numbers are sized by the triangle count, edge normals and
    // cosines by the edge count.
    return whole(P(t.triangles).address(), triangles, kCorners) &&
           whole(P(t.faceNormals).address(), triangles, kVector) &&
           whole(P(t.triangleEdges).address(), triangles, kCorners) &&
           whole(P(t.edgeNormals).address(), edges, kVector) &&
           whole(P(t.edgeCosines).address(), edges, sizeof(vdk::be_f32));
  }
  if (kind == render::collision::kPartSpheres || kind == render::collision::kPartBoxes) {
    if (!vdk::guest::Holds<ElementPart>(part)) return false;
    const ElementPart& e = vdk::guest::At<ElementPart>(part);
    const uint64_t stride = kind == render::collision::kPartSpheres ? sizeof(SphereElement)
                                                                    : sizeof(BoxElement);
    return whole(e.elements, e.elementCount, stride);
  }
  // For other kinds only a null word is refused: PartBox and the part walk don't read such
  // records.
  return part != 0;
}

// masks_at must have room for one word per box of mesh B. With stop nonzero the words written may
// cover only the first overlap found.
uint8_t ComputeSphereSetBoxMasks(QueryPtr qp, uint32_t masks_at, uint8_t stop) {
  vdk::guest::Enter(kComputeSphereSetBoxMasks);
  std::vector<uint32_t> masks;
  const uint8_t result = ComputeMasks(qp, masks, stop != 0);
  const vdk::GuestPtr<vdk::be_u32> out(masks_at);
  for (size_t j = 0; j < masks.size(); ++j) out[j] = masks[j];
  return result;
}
VDK_GUEST_FUNCTION(kComputeSphereSetBoxMasks, ComputeSphereSetBoxMasks);

// Expects a prepared query with sphere_set_a naming a part of mesh A.
void CollideSphereSetWithMesh(QueryPtr qp) {
  vdk::guest::Enter(kCollideSphereSetWithMesh);
  *kCurrentMeshPairQuery = qp.address();
  MeshPairQuery& q = *qp;
  const MeshView mesh_b(q.mesh_b);
  const bool octree = q.octree != 0u;
  const bool boxes = mesh_b.box_count() != 0;
  std::vector<uint32_t> masks;
  // The octree road needs only a yes or no, so octree doubles as the stop flag; the part walk
  // needs complete masks. A mesh without boxes skips this filter.
  if (boxes && ComputeMasks(qp, masks, octree) == 0) return;
  if (octree) {
    if ((q.part_kind_mask & kPairMaskSphereSets) != 0) CollideSphereSetThroughOctree(qp);
    return;
  }
  q.part_index = 0;
  // The step reads the index back from the query, so a change to part_index during a test would
  // move the walk.
  for (int32_t i = 0; i < mesh_b.part_count(); i = q.part_index + 1, q.part_index = i) {
    // All ones selects every sphere, and stays in force for a part without a usable box.
    uint32_t selection = 0xFFFFFFFFu;
    if (boxes) {
      const int32_t box = PartBox(mesh_b, i);
      if (box >= 0) selection = masks[box];
    }
    q.selection_mask = selection;
    // No sphere's bit is set for this part's box. A mask of 0x5 would instead select spheres 0 and
    // 2.
    if (selection == 0) continue;
    // PartBox made these checks only if mesh B has boxes, and its -1 doesn't tell a bad part from
    // one without a box. Slot, then record, must be checked before the kind's test runs.
    if (!mesh_b.HasPartSlot(i)) continue;
    const uint32_t part = mesh_b.Part(i);
    if (!PartInMemory(mesh_b.Kind(i), part)) continue;
    const uint32_t mask = q.part_kind_mask;
    switch (mesh_b.Kind(i)) {
      case render::collision::kPartTriangles:
        if ((mask & kPairMaskTriangles) == 0) break;
        q.triangle_part = part;
        CollideSphereSetWithTriangleSet(qp);
        break;
      case render::collision::kPartSpheres:
        if ((mask & kPairMaskSpheres) == 0) break;
        q.sphere_set_b = part;
        CollideSphereSetWithSphereSet(qp);
        break;
      case render::collision::kPartBoxes:
        if ((mask & kPairMaskBoxes) == 0) break;
        q.box_part = part;
        CollideSphereSetWithBoxSet(qp);
        break;
      default:
        break;
    }
  }
}
VDK_GUEST_FUNCTION(kCollideSphereSetWithMesh, CollideSphereSetWithMesh);

uint8_t MeshHasPairTestParts(uint32_t mesh_at) {
  vdk::guest::Enter(kMeshHasPairTestParts);
  const MeshView mesh(mesh_at);
  for (int32_t i = 0; i < mesh.part_count(); ++i) {
    const uint16_t kind = mesh.Kind(i);
    if (kind == render::collision::kPartTriangles || kind == render::collision::kPartSpheres ||
        kind == render::collision::kPartBoxes)
      return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kMeshHasPairTestParts, MeshHasPairTestParts);

void PrepareMeshPairQuery(QueryPtr qp) {
  vdk::guest::Enter(kPrepareMeshPairQuery);
  MeshPairQuery& q = *qp;
  const uint32_t base = qp.address();
  const auto at = [base](size_t offset) { return TransformAt(base + static_cast<uint32_t>(offset)); };
  // The two identity transforms keep this value; the other three are overwritten below.
  for (const size_t offset :
       {offsetof(MeshPairQuery, inverse_b), offsetof(MeshPairQuery, current_in_b),
        offsetof(MeshPairQuery, previous_in_b), offsetof(MeshPairQuery, identity_a),
        offsetof(MeshPairQuery, identity_b)})
    transform::kSetTransformIdentity(at(offset));
  // The inverse must be built first, as both products use it to carry mesh A's placements into
  // mesh B's space.
  const auto inverse = at(offsetof(MeshPairQuery, inverse_b));
  transform::kInvertTransform(inverse, TransformAt(q.transform_b));
  transform::kMultiplyTransforms(at(offsetof(MeshPairQuery, current_in_b)), inverse,
                                 TransformAt(q.current_transform));
  transform::kMultiplyTransforms(at(offsetof(MeshPairQuery, previous_in_b)), inverse,
                                 TransformAt(q.previous_transform));
  // Starting from kPairMaskAll, the mask becomes 0x01FFFFFF & 0xFE00000F = 0xF, which shares no
  // bit with kPairMaskRun, so RunMeshPairQuery stops after preparing.
  if (MeshHasPairTestParts(q.mesh_a) == 0) q.part_kind_mask = q.part_kind_mask & kPairMaskNoParts;
  // A zero address here sends each sphere set to the part walk.
  q.octree = MeshView(q.mesh_b).tree();
  // scale_b later divides sphere radii; a nonzero b_unscaled takes the constant instead of
  // measuring the transform.
  q.scale_b = q.b_unscaled == 0 ? transform::kGetTransformMaxScale(TransformAt(q.transform_b))
                                : static_cast<float>(*image::kOne);
}
VDK_GUEST_FUNCTION(kPrepareMeshPairQuery, PrepareMeshPairQuery);

void RunMeshPairQuery(QueryPtr qp) {
  vdk::guest::Enter(kRunMeshPairQuery);
  // Must come before the mask test, because preparing can clear the run bits.
  PrepareMeshPairQuery(qp);
  MeshPairQuery& q = *qp;
  if ((q.part_kind_mask & kPairMaskRun) == 0) return;
  const MeshView mesh_a(q.mesh_a);
  for (int32_t i = 0; i < mesh_a.part_count(); ++i) {
    // Only sphere parts of mesh A are driven against mesh B; its triangle and box parts start no
    // test here.
    if (mesh_a.Kind(i) != render::collision::kPartSpheres) continue;
    if ((q.part_kind_mask & kPairMaskSphereSets) == 0) continue;
    const uint32_t part = mesh_a.Part(i);
    if (part == 0) continue;
    q.sphere_set_a = part;
    if (vdk::GuestPtr<ElementPart>(part)->elementCount != 0) CollideSphereSetWithMesh(qp);
  }
}
VDK_GUEST_FUNCTION(kRunMeshPairQuery, RunMeshPairQuery);

void CollideMeshPair(uint32_t mesh_a, uint32_t previous, uint32_t current, uint32_t mesh_b,
                     uint32_t transform_b, uint32_t word, uint16_t value, uint8_t b_unscaled,
                     uint8_t ninth) {
  vdk::guest::Enter(kCollideMeshPair);
  // One global query serves each call, so a nested call would overwrite the fields of the running
  // one. They are filled even when the checks below return early.
  MeshPairQuery& q = *kGlobalMeshPairQuery;
  q.mesh_a = mesh_a;
  q.previous_transform = previous;
  q.current_transform = current;
  q.mesh_b = mesh_b;
  q.transform_b = transform_b;
  q.contact_word = word;
  q.contact_value = value;
  q.b_unscaled = b_unscaled;
  q.ninth = ninth;
  // Reset on each call, since preparing may have narrowed the mask the last time.
  q.part_kind_mask = kPairMaskAll;
  // Null meshes are turned away before their counts are read; a mesh without vertices or parts
  // then ends the call too.
  if (mesh_a == 0 || mesh_b == 0) return;
  const vdk::GuestPtr<CollisionMesh> a(mesh_a), b(mesh_b);
  if (a->vertexCount == 0 || b->vertexCount == 0 || a->partCount == 0 || b->partCount == 0) return;
  RunMeshPairQuery(kGlobalMeshPairQuery);
}
VDK_GUEST_FUNCTION(kCollideMeshPair, CollideMeshPair);

}  // namespace tavo::engine::helpers::mesh_pair
