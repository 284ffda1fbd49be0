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
#include "render/collision/collision_records.h"
#include "render/collision/geometry.h"
#include "render/collision/mesh/mesh_internal.h"
#include "render/collision/queries/hits_records.h"
#include "render/collision/queries/materials.h"
#include "render/collision/queries/mesh_view.h"
#include "render/collision/tree/item_stamps.h"
#include "render/collision/tree/leaf_items.h"
#include "render/collision/tree/tree_internal.h"

namespace tavo::render::collision {

using geometry::Point;
using vdk::GuestPtr;

namespace {

inline constexpr uint16_t kUnfilteredMaterialFlags = 0xA000;

// The segment as the element tests take it; s and d are start and delta as host floats, read
// again after anything that writes to the caller's memory.
struct Segment {
  uint32_t start;
  uint32_t end;
  uint32_t delta;
  Point s;
  Point d;
  void Read() {
    s = geometry::Load(start);
    d = geometry::Load(delta);
  }
};

// A part as the element tests read it, read once for all its elements: its kind, and for kinds 1,
// 7 and 8 its record, its element count and its arrays.
struct PartView {
  uint16_t kind = kPartFree;
  uint32_t record = 0;
  int32_t count = 0;
  uint32_t elements = 0;  // a triangle part's corners, else its element records
  uint32_t normals = 0;   // a triangle part's face normals
};

// A part whose record, elements or face normals do not lie whole in the game's memory (words of
// a mesh from level data naming nothing) is passed over as a free one.
PartView ViewOfPart(const MeshView& m, int32_t p) {
  PartView v;
  v.kind = KindOf(m, p);
  if (v.kind != kPartTriangles && v.kind != kPartSpheres && v.kind != kPartBoxes) return v;
  v.record = PartRecord(m, p);
  const uint32_t record_bytes =
      v.kind == kPartTriangles ? m.tri_count_offset + 2 : uint32_t{sizeof(ElementPart)};
  if (!vdk::guest::HoldsBytes(v.record, record_bytes)) return PartView{};
  v.count = ElementCountOf(m, v.kind, v.record);
  uint32_t element_bytes = 0;
  if (v.kind == kPartTriangles) {
    v.elements = vdk::guest::At<vdk::be_u32>(v.record + m.tri_array_offset);
    v.normals = vdk::guest::At<vdk::be_u32>(v.record + m.tri_normal_offset);
    element_bytes = sizeof(TriangleCorners);
  } else {
    v.elements = GuestPtr<ElementPart>(v.record)->elements;
    element_bytes = v.kind == kPartSpheres ? uint32_t{sizeof(SphereElement)}
                                           : uint32_t{sizeof(BoxElement)};
  }
  const uint32_t count = static_cast<uint32_t>(v.count);
  if (count == 0) return v;
  if (!vdk::guest::HoldsBytes(v.elements, count * element_bytes) ||
      (v.kind == kPartTriangles && !vdk::guest::HoldsBytes(v.normals, count * 12))) {
    return PartView{};
  }
  return v;
}

// Element j of a part of kind 1, 7 or 8 against the segment; false for a miss, and for an element
// outside its part or naming a vertex outside the mesh.
bool TestElement(const MeshView& m, const Segment& seg, const PartView& part, int32_t j,
                 uint32_t t_cell, uint32_t point_cell, uint32_t normal_cell) {
  if (j < 0 || j >= part.count) return false;
  uint32_t result = 0;
  if (part.kind == kPartTriangles) {
    const TriangleCorners& tri = vdk::guest::At<TriangleCorners>(part.elements + 6 * j);
    if (!CornersInside(tri, m.vertex_count)) return false;
    const uint32_t a = VertexAt(m, tri.v[0]);
    const uint32_t b = VertexAt(m, tri.v[1]);
    const uint32_t c = VertexAt(m, tri.v[2]);
    // The trace's first test, which most triangles fail, without the plane it does not need.
    if (!geometry::SegmentTriangleBoxesOverlap(seg.s, seg.d, a, b, c)) return false;
    const uint32_t normal = part.normals + 12 * j;
    const Point n = geometry::Load(normal);
    const Point pa = geometry::Load(a);
    // w = -(N . A): the x product, then y and z added with one rounding each.
    const float w =
        -geometry::Fmadd(n.c[2], pa.c[2], geometry::Fmadd(n.c[1], pa.c[1], n.c[0] * pa.c[0]));
    result = TraceSegmentTriangle(seg.start, seg.delta, a, b, c, normal, w, t_cell, point_cell);
  } else if (part.kind == kPartSpheres) {
    const SphereElement& e = vdk::guest::At<SphereElement>(part.elements + 12 * j);
    if (!VertexInside(e.center, m.vertex_count)) return false;
    result = TraceSegmentSphere(seg.start, seg.delta, VertexAt(m, e.center), e.radius, t_cell,
                                point_cell, normal_cell);
  } else if (part.kind == kPartBoxes) {
    const BoxElement& e = vdk::guest::At<BoxElement>(part.elements + 8 * j);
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
void WalkParts(const MeshView& m, Segment seg, uint32_t filter_mesh, HitSink& sink) {
  vdk::guest::StackLocal<vdk::be_f32> t;
  vdk::guest::StackLocal<Vector3> point;
  vdk::guest::StackLocal<Vector3> normal;
  seg.Read();
  for (int32_t p = 0; p < m.part_count; ++p) {
    const PartView part = ViewOfPart(m, p);
    if (part.kind != kPartTriangles && part.kind != kPartSpheres && part.kind != kPartBoxes)
      continue;
    if (part.kind == kPartTriangles && filter_mesh != 0 && !PassesMaterialMask(filter_mesh, p))
      continue;
    for (int32_t j = 0; j < part.count; ++j)
      if (TestElement(m, seg, part, j, t.address(), point.address(), normal.address())) {
        sink.Record(*t, point.address(), p, j);
        seg.Read();
      }
  }
}

// The items of the tree leaves the segment crosses, each tested once per walk.
void WalkTree(uint32_t mesh, const MeshView& m, Segment seg, bool filter, HitSink& sink) {
  const GuestPtr<CollisionTree> tree = MeshAt(mesh)->tree;
  vdk::guest::StackLocal<std::array<vdk::be_u32, kTreeLeafListCapacity>> leaves;
  vdk::guest::StackLocal<std::array<vdk::be_f32, kTreeLeafListCapacity>> keys;
  vdk::guest::StackLocal<vdk::be_s16> count;
  CollectLeavesAlongSegment(tree.address(), seg.start, seg.delta, leaves.address(), keys.address(),
                            count.address());
  ItemVisits visits;
  const int32_t leaf_count = std::clamp<int32_t>(*count, 0, kTreeLeafListCapacity);
  const int32_t items = CountOf(tree->itemCount);
  const GuestPtr<vdk::be_u16> first_item = tree->firstItem;
  // With the mask 0 the walk calls nothing that could set it: it is read once.
  const bool filtering = filter && *kCollisionMaterialMask != 0;

  vdk::guest::StackLocal<vdk::be_f32> t;
  vdk::guest::StackLocal<Vector3> point;
  vdk::guest::StackLocal<Vector3> normal;
  seg.Read();
  // A leaf lists its items part by part: the part of the item before is read once.
  int32_t part_number = -1;
  PartView part;
  int32_t first = 0;
  for (int32_t i = 0; i < leaf_count; ++i) {
    const uint32_t leaf = (*leaves)[i];
    uint32_t at = GuestPtr<CollisionTreeNode>(leaf)->items;
    const int32_t listed = LeafItemCount(at, items);
    at += 2;
    for (int32_t k = 0; k < listed; ++k) {
      const int32_t p = ReadLeafItemNumber(at);
      const int32_t j = ReadLeafItemNumber(at);
      if (p != part_number) {
        part = ViewOfPart(m, p);
        if (part.kind != kPartFree) first = static_cast<int16_t>(first_item[p].get());
        part_number = p;
      }
      if (part.kind == kPartFree) continue;  // no part there: no item number either
      const int32_t slot = first + j;
      if (slot < 0 || slot >= items) continue;
      if (visits.Seen(slot)) continue;  // met through an earlier leaf of this walk
      if (part.kind == kPartTriangles || part.kind == kPartSpheres || part.kind == kPartBoxes) {
        if (!(part.kind == kPartTriangles && filtering && !PassesMaterialMask(mesh, p))) {
          if (TestElement(m, seg, part, j, t.address(), point.address(), normal.address())) {
            sink.Record(*t, point.address(), p, j);
            seg.Read();
          }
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
  return CollectHits(ViewOfCollisionMesh(mesh), mesh, true, {start, end, delta, {}, {}}, capacity,
                     count, list);
}
VDK_GUEST_FUNCTION(kCollectSegmentHitsCollisionMesh, CollectSegmentHitsCollisionMesh);

uint32_t CollectSegmentHitsDynamicMesh(uint32_t start, uint32_t end, uint32_t delta, uint32_t mesh,
                                       int32_t capacity, uint32_t count, uint32_t list) {
  vdk::guest::Enter(kCollectSegmentHitsDynamicMesh);
  return CollectHits(ViewOfDynamicMesh(mesh), 0, false, {start, end, delta, {}, {}}, capacity,
                     count, list);
}
VDK_GUEST_FUNCTION(kCollectSegmentHitsDynamicMesh, CollectSegmentHitsDynamicMesh);

uint32_t FindNearestSegmentHitCollisionMesh(uint32_t start, uint32_t end, uint32_t delta,
                                            uint32_t mesh, uint32_t point_out, uint32_t part_out,
                                            uint32_t element_out) {
  vdk::guest::Enter(kFindNearestSegmentHitCollisionMesh);
  return FindNearest(ViewOfCollisionMesh(mesh), mesh, {start, end, delta, {}, {}}, point_out,
                     part_out, element_out);
}
VDK_GUEST_FUNCTION(kFindNearestSegmentHitCollisionMesh, FindNearestSegmentHitCollisionMesh);

uint32_t FindNearestSegmentHitDynamicMesh(uint32_t start, uint32_t end, uint32_t delta,
                                          uint32_t mesh, uint32_t point_out, uint32_t part_out,
                                          uint32_t element_out) {
  vdk::guest::Enter(kFindNearestSegmentHitDynamicMesh);
  return FindNearest(ViewOfDynamicMesh(mesh), 0, {start, end, delta, {}, {}}, point_out, part_out,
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
