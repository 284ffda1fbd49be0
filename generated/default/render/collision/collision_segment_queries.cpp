// Segment hit queries against a collision mesh (through its tree when it has one) and against a
// run-time mesh (part by part): every hit filed by distance into the caller's list, or the hit of
// the smallest fraction, and the triangle tests built on the latter.
//
// Everything read from a mesh is used inside its extent (collision_records.h): parts inside the
// part count (a used slot without a record is free), elements inside their part's count, vertices
// inside the vertex count; a leaf's item list names parts and elements that are checked the same
// way, and an item number outside the tree's item count or the visit stamps is passed over. Hit
// lists are written only below the caller's capacity.
#include <algorithm>
#include <array>

#include <vdk/ppc/fpu.h>

#include "render/collision/collision_api.h"
#include "render/collision/collision_geometry.h"
#include "render/collision/collision_hits_records.h"
#include "render/collision/collision_item_stamps.h"
#include "render/collision/collision_leaf_items.h"
#include "render/collision/collision_materials.h"
#include "render/collision/collision_mesh_internal.h"
#include "render/collision/collision_mesh_view.h"
#include "render/collision/collision_records.h"

namespace tavo::render::collision {

using geometry::Point;
using vdk::GuestPtr;

namespace {

inline constexpr int32_t kLeafListCapacity = 100;
inline constexpr uint16_t kUnfilteredMaterialFlags = 0xA000;

// The segment as the element tests take it.
struct Segment {
  uint32_t start;
  uint32_t end;
  uint32_t delta;
};

// A hit of element j of the part: the fraction and the point the test wrote.
struct Hit {
  float t;
  uint32_t point;
};

// Element j of a part of kind 1, 7 or 8 against the segment; false for a miss, and for an element
// outside its part or naming a vertex outside the mesh.
bool TestElement(const MeshView& m, const Segment& seg, uint16_t kind, uint32_t part, int32_t j,
                 uint32_t t_cell, uint32_t point_cell, uint32_t normal_cell) {
  if (j < 0 || j >= ElementCountOf(m, kind, part)) return false;
  uint32_t result = 0;
  if (kind == kPartTriangles) {
    const uint32_t corners = vdk::guest::At<vdk::be_u32>(part + m.tri_array_offset) + 6 * j;
    const TriangleCorners& tri = vdk::guest::At<TriangleCorners>(corners);
    if (!CornersInside(tri, m.vertex_count)) return false;
    const uint32_t normal = vdk::guest::At<vdk::be_u32>(part + m.tri_normal_offset) + 12 * j;
    const uint32_t a = VertexAt(m, tri.v[0]);
    const Point n = geometry::Load(normal);
    const Point pa = geometry::Load(a);
    // w = -(N . A): the x product, then y and z added with one rounding each.
    const float w =
        -geometry::Fmadd(n.c[2], pa.c[2], geometry::Fmadd(n.c[1], pa.c[1], n.c[0] * pa.c[0]));
    result = TraceSegmentTriangle(seg.start, seg.delta, a, VertexAt(m, tri.v[1]),
                                  VertexAt(m, tri.v[2]), normal, w, t_cell, point_cell);
  } else if (kind == kPartSpheres) {
    const SphereElement& e =
        vdk::guest::At<SphereElement>(GuestPtr<ElementPart>(part)->elements + 12 * j);
    if (!VertexInside(e.center, m.vertex_count)) return false;
    result = TraceSegmentSphere(seg.start, seg.delta, VertexAt(m, e.center), e.radius, t_cell,
                                point_cell, normal_cell);
  } else if (kind == kPartBoxes) {
    const BoxElement& e = vdk::guest::At<BoxElement>(GuestPtr<ElementPart>(part)->elements + 8 * j);
    if (!VertexInside(e.minVertex, m.vertex_count) || !VertexInside(e.maxVertex, m.vertex_count))
      return false;
    result = IntersectSegmentBoxFace(seg.start, seg.end, seg.delta, VertexAt(m, e.minVertex),
                                     VertexAt(m, e.maxVertex), t_cell, point_cell, normal_cell);
  } else {
    return false;
  }
  return (result & 0xFF) != 0;
}

// The material filter of the collect query: a triangle part is tested when the mask is 0, or when
// its surface has a material whose flags share a bit with the mask's low 16 bits.
bool PassesMaterialMask(uint32_t mesh, int32_t p) {
  const uint32_t mask = *kCollisionMaterialMask;
  if (mask == 0) return true;
  vdk::guest::StackLocal<vdk::be_u32> surface;
  GetPartSurface(mesh, static_cast<int16_t>(p), surface.address());
  return (SurfaceMaterialFlags(*surface) & (mask & 0xFFFF)) != 0;
}

// What a query does with each hit.
class HitSink {
 public:
  virtual ~HitSink() = default;
  virtual void Record(float t, uint32_t point, int32_t p, int32_t j) = 0;
};

// Every part in order, every element of it in order. filter_mesh (0: none) names the collision
// mesh whose triangle parts pass the material filter.
void WalkParts(const MeshView& m, const Segment& seg, uint32_t filter_mesh, HitSink& sink) {
  vdk::guest::StackLocal<vdk::be_f32> t;
  vdk::guest::StackLocal<Vector3> point;
  vdk::guest::StackLocal<Vector3> normal;
  for (int32_t p = 0; p < m.part_count; ++p) {
    const uint16_t kind = KindOf(m, p);
    if (kind != kPartTriangles && kind != kPartSpheres && kind != kPartBoxes) continue;
    if (kind == kPartTriangles && filter_mesh != 0 && !PassesMaterialMask(filter_mesh, p)) continue;
    const uint32_t part = PartRecord(m, p);
    const int32_t n = ElementCountOf(m, kind, part);
    for (int32_t j = 0; j < n; ++j)
      if (TestElement(m, seg, kind, part, j, t.address(), point.address(), normal.address()))
        sink.Record(*t, point.address(), p, j);
  }
}

// The items of the tree leaves the segment crosses, each tested once per walk.
void WalkTree(uint32_t mesh, const MeshView& m, const Segment& seg, bool filter, HitSink& sink) {
  const GuestPtr<CollisionTree> tree = MeshAt(mesh)->tree;
  vdk::guest::StackLocal<std::array<vdk::be_u32, kLeafListCapacity>> leaves;
  vdk::guest::StackLocal<std::array<vdk::be_f32, kLeafListCapacity>> keys;
  vdk::guest::StackLocal<vdk::be_s16> count;
  CollectLeavesAlongSegment(tree.address(), seg.start, seg.delta, leaves.address(), keys.address(),
                            count.address());
  ItemVisits visits;
  const int32_t leaf_count = std::clamp<int32_t>(*count, 0, kLeafListCapacity);
  const int32_t items = CountOf(tree->itemCount);
  const GuestPtr<vdk::be_u16> first_item = tree->firstItem;

  vdk::guest::StackLocal<vdk::be_f32> t;
  vdk::guest::StackLocal<Vector3> point;
  vdk::guest::StackLocal<Vector3> normal;
  for (int32_t i = 0; i < leaf_count; ++i) {
    const uint32_t leaf = (*leaves)[i];
    uint32_t at = GuestPtr<CollisionTreeNode>(leaf)->items;
    // A leaf lists each item once: a count beyond the tree's items is cut there.
    const int32_t listed = std::min<int32_t>(vdk::guest::At<vdk::be_u16>(at), items);
    at += 2;
    for (int32_t k = 0; k < listed; ++k) {
      const int32_t p = ReadLeafItemNumber(at);
      const int32_t j = ReadLeafItemNumber(at);
      const uint16_t kind = KindOf(m, p);
      if (kind == kPartFree) continue;  // no part there: no item number either
      const int32_t slot = static_cast<int16_t>(first_item[p].get()) + j;
      if (slot < 0 || slot >= items) continue;
      if (visits.Seen(slot)) continue;  // met through an earlier leaf of this walk
      if (kind == kPartTriangles || kind == kPartSpheres || kind == kPartBoxes) {
        if (!(kind == kPartTriangles && filter && !PassesMaterialMask(mesh, p))) {
          const uint32_t part = PartRecord(m, p);
          if (TestElement(m, seg, kind, part, j, t.address(), point.address(), normal.address()))
            sink.Record(*t, point.address(), p, j);
        }
      }
      visits.Mark(slot);
    }
  }
}

// The hits into the caller's list by distance from the start.
class ListSink final : public HitSink {
 public:
  ListSink(int32_t capacity, uint32_t count, uint32_t list, uint32_t start)
      : capacity_(capacity), count_(count), list_(list), start_(start) {}
  void Record(float, uint32_t point, int32_t p, int32_t j) override {
    InsertCollisionHit(capacity_, count_, list_, start_, 0, point, static_cast<uint32_t>(p),
                       static_cast<uint32_t>(j));
  }

 private:
  int32_t capacity_;
  uint32_t count_;
  uint32_t list_;
  uint32_t start_;
};

// The hit of the smallest fraction so far into the caller's cells.
class NearestSink final : public HitSink {
 public:
  NearestSink(uint32_t point_out, uint32_t part_out, uint32_t element_out)
      : best_(*image::kTwo),
        point_out_(point_out),
        part_out_(part_out),
        element_out_(element_out) {}
  void Record(float t, uint32_t point, int32_t p, int32_t j) override {
    if (!(t < best_)) return;  // a NaN fraction never qualifies
    best_ = t;
    geometry::CopyWords(point_out_, point);
    vdk::guest::At<vdk::be_u16>(part_out_) = static_cast<uint16_t>(p);
    vdk::guest::At<vdk::be_u16>(element_out_) = static_cast<uint16_t>(j);
    found_ = true;
  }
  bool found() const { return found_; }

 private:
  float best_;
  uint32_t point_out_;
  uint32_t part_out_;
  uint32_t element_out_;
  bool found_ = false;
};

uint32_t CollectHits(const MeshView& m, uint32_t tree_mesh, bool filter, const Segment& seg,
                     int32_t capacity, uint32_t count, uint32_t list) {
  vdk::guest::At<vdk::be_u16>(count) = 0;
  ListSink sink(capacity, count, list, seg.start);
  if (tree_mesh != 0 && MeshAt(tree_mesh)->tree.get().address() != 0) {
    WalkTree(tree_mesh, m, seg, filter, sink);
  } else {
    WalkParts(m, seg, filter ? tree_mesh : 0, sink);
  }
  return vdk::guest::At<vdk::be_u16>(count) > 0 ? 1 : 0;
}

uint32_t FindNearest(const MeshView& m, uint32_t tree_mesh, const Segment& seg, uint32_t point_out,
                     uint32_t part_out, uint32_t element_out) {
  NearestSink sink(point_out, part_out, element_out);
  if (tree_mesh != 0 && MeshAt(tree_mesh)->tree.get().address() != 0) {
    WalkTree(tree_mesh, m, seg, false, sink);
  } else {
    WalkParts(m, seg, 0, sink);
  }
  return sink.found() ? 1 : 0;
}

}  // namespace

void InsertCollisionHit(int32_t capacity_word, uint32_t count_address, uint32_t list,
                        uint32_t reference, uint32_t skip, uint32_t point, uint32_t part,
                        uint32_t element) {
  vdk::guest::Enter(kInsertCollisionHit);
  if ((skip & 0xFF) != 0) return;
  const int32_t capacity = static_cast<int16_t>(capacity_word);
  const float d = static_cast<float>(vdk::ppc::SquareRootSingle(
      geometry::DistanceSquaredYzx(geometry::Load(point), geometry::Load(reference))));
  const GuestPtr<CollisionHit> hits(list);
  auto& count = vdk::guest::At<vdk::be_u16>(count_address);
  // Only entries below the capacity are read or written, whatever count the caller left.
  int32_t i = std::min<int32_t>(count, std::max(capacity, 0));
  while (i > 0 && hits[i - 1].distance > d) {
    if (i < capacity) hits[i] = hits[i - 1];
    --i;
  }
  if (i < capacity) {
    geometry::CopyWords(vdk::guest::AddressOf(&hits[i].point), point);
    hits[i].distance = d;
    hits[i].part = static_cast<uint16_t>(part);
    hits[i].element = static_cast<uint16_t>(element);
    if (static_cast<int32_t>(count) < capacity) count = static_cast<uint16_t>(count + 1);
  }
}
VDK_GUEST_FUNCTION(kInsertCollisionHit, InsertCollisionHit);

uint32_t CollectSegmentHitsCollisionMesh(uint32_t start, uint32_t end, uint32_t delta,
                                         uint32_t mesh, int32_t capacity, uint32_t count,
                                         uint32_t list) {
  vdk::guest::Enter(kCollectSegmentHitsCollisionMesh);
  return CollectHits(ViewOfCollisionMesh(mesh), mesh, true, {start, end, delta}, capacity, count,
                     list);
}
VDK_GUEST_FUNCTION(kCollectSegmentHitsCollisionMesh, CollectSegmentHitsCollisionMesh);

uint32_t CollectSegmentHitsDynamicMesh(uint32_t start, uint32_t end, uint32_t delta, uint32_t mesh,
                                       int32_t capacity, uint32_t count, uint32_t list) {
  vdk::guest::Enter(kCollectSegmentHitsDynamicMesh);
  return CollectHits(ViewOfDynamicMesh(mesh), 0, false, {start, end, delta}, capacity, count, list);
}
VDK_GUEST_FUNCTION(kCollectSegmentHitsDynamicMesh, CollectSegmentHitsDynamicMesh);

uint32_t FindNearestSegmentHitCollisionMesh(uint32_t start, uint32_t end, uint32_t delta,
                                            uint32_t mesh, uint32_t point_out, uint32_t part_out,
                                            uint32_t element_out) {
  vdk::guest::Enter(kFindNearestSegmentHitCollisionMesh);
  return FindNearest(ViewOfCollisionMesh(mesh), mesh, {start, end, delta}, point_out, part_out,
                     element_out);
}
VDK_GUEST_FUNCTION(kFindNearestSegmentHitCollisionMesh, FindNearestSegmentHitCollisionMesh);

uint32_t FindNearestSegmentHitDynamicMesh(uint32_t start, uint32_t end, uint32_t delta,
                                          uint32_t mesh, uint32_t point_out, uint32_t part_out,
                                          uint32_t element_out) {
  vdk::guest::Enter(kFindNearestSegmentHitDynamicMesh);
  return FindNearest(ViewOfDynamicMesh(mesh), 0, {start, end, delta}, point_out, part_out,
                     element_out);
}
VDK_GUEST_FUNCTION(kFindNearestSegmentHitDynamicMesh, FindNearestSegmentHitDynamicMesh);

uint32_t TestSegmentTriangleHitCollisionMesh(uint32_t start, uint32_t end, uint32_t delta,
                                             uint32_t mesh, uint32_t point_out, uint32_t part_out,
                                             uint32_t element_out) {
  vdk::guest::Enter(kTestSegmentTriangleHitCollisionMesh);
  vdk::guest::At<vdk::be_u16>(part_out) = 0;
  if (FindNearestSegmentHitCollisionMesh(start, end, delta, mesh, point_out, part_out,
                                         element_out) == 0)
    return 0;
  const MeshView m = ViewOfCollisionMesh(mesh);
  const int32_t p = static_cast<int16_t>(vdk::guest::At<vdk::be_u16>(part_out).get());
  if (KindOf(m, p) != kPartTriangles) return 0;
  const uint32_t surface = GuestPtr<TrianglePart>(PartRecord(m, p))->surface;
  return (SurfaceMaterialFlags(surface) & kUnfilteredMaterialFlags) == 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kTestSegmentTriangleHitCollisionMesh, TestSegmentTriangleHitCollisionMesh);

uint32_t TestSegmentTriangleHitDynamicMesh(uint32_t start, uint32_t end, uint32_t delta,
                                           uint32_t mesh, uint32_t point_out, uint32_t part_out,
                                           uint32_t element_out) {
  vdk::guest::Enter(kTestSegmentTriangleHitDynamicMesh);
  vdk::guest::At<vdk::be_u16>(part_out) = 0;
  if (FindNearestSegmentHitDynamicMesh(start, end, delta, mesh, point_out, part_out, element_out) ==
      0)
    return 0;
  const int32_t p = static_cast<int16_t>(vdk::guest::At<vdk::be_u16>(part_out).get());
  return KindOf(ViewOfDynamicMesh(mesh), p) == kPartTriangles ? 1 : 0;
}
VDK_GUEST_FUNCTION(kTestSegmentTriangleHitDynamicMesh, TestSegmentTriangleHitDynamicMesh);

}  // namespace tavo::render::collision
