// The triangles of a mesh with an edge within a radius of a point, as (part, triangle) references
// in the caller's list, never past its capacity. The collision mesh's version narrows the search
// through its tree when it has one (each item handled once per query by the shared visit stamps)
// and leaves out triangle parts whose material carries an exclusion flag, raising the caller's
// flag byte for them; the dynamic mesh's tests every triangle. Indices past the mesh's arrays
// take no part.
#include <algorithm>
#include <array>

#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"
#include "render/collision/mesh/mesh_internal.h"
#include "render/collision/queries/materials.h"
#include "render/collision/queries/mesh_view.h"
#include "render/collision/tree/item_stamps.h"
#include "render/collision/tree/leaf_items.h"
#include "render/collision/tree/tree_internal.h"
#include "render/spatial/spatial_records.h"

namespace tavo::render::collision {

namespace {

// Material flags that leave a triangle part out, and those of them the tree-less search reports.
inline constexpr uint16_t kExcludedFlags = 0xE000;
inline constexpr uint16_t kReportedFlags = 0x6000;

// The triangle's three edges in the routine's frame, each component rounded.
struct EdgeFrame {
  Vector3 edge[3];
};

// Whether one of the triangle's edges passes within sqrt(r2) of the point (<=), tried in order.
bool Near(uint32_t point, uint32_t vertices, const TriangleCorners& corners, float r2,
          uint32_t frame) {
  uint32_t v[3];
  for (int k = 0; k < 3; ++k)
    v[k] = vertices + 12u * corners.v[k];
  for (int k = 0; k < 3; ++k) {
    const uint32_t edge = frame + 12u * k;
    geometry::Store(edge, geometry::Sub(geometry::Load(v[(k + 1) % 3]), geometry::Load(v[k])));
    if (SegmentPointDistanceSquared(point, v[k], edge) <= r2) return true;
  }
  return false;
}

// Appends (part, triangle) when the list has room.
void Append(int16_t capacity, uint32_t count, uint32_t list, int32_t part, int32_t triangle) {
  auto& stored = vdk::guest::At<vdk::be_u16>(count);
  const int32_t n = static_cast<int16_t>(stored.get());
  if (!(n < capacity)) return;
  const uint32_t entry = list + 4u * static_cast<uint32_t>(n);
  vdk::guest::At<vdk::be_u16>(entry) = static_cast<uint16_t>(part);
  vdk::guest::At<vdk::be_u16>(entry + 2) = static_cast<uint16_t>(triangle);
  stored += 1;
}

// The triangle part in slot p of the mesh (p inside partCount), or none.
vdk::GuestPtr<TrianglePart> TrianglePartAt(vdk::GuestPtr<CollisionMesh> mesh, int32_t p) {
  if (PartKindAt(mesh, p) != kPartTriangles) return vdk::GuestPtr<TrianglePart>(0u);
  return PartAt<TrianglePart>(mesh, p);
}

// Triangle t of the part, when it and its corners lie inside the mesh.
bool TriangleAt(vdk::GuestPtr<CollisionMesh> mesh, vdk::GuestPtr<TrianglePart> part, int32_t t,
                TriangleCorners& corners) {
  if (!Within(TriangleCountOf(*part), t)) return false;
  corners = part->triangles.get()[t];
  return CornersInside(corners, VertexCountOf(*mesh));
}

// The query's start: the count and the flag byte cleared; the squared radius.
float StartQuery(uint32_t count, uint32_t flag, float radius) {
  vdk::guest::At<vdk::be_u16>(count) = 0;
  vdk::guest::At<vdk::be_u8>(flag) = 0;
  return radius * radius;
}
uint32_t Found(uint32_t count) {
  return static_cast<int16_t>(vdk::guest::At<vdk::be_u16>(count).get()) > 0 ? 1 : 0;
}

// Every triangle part in slot order that gather(p, record) lets through, each near triangle t
// handed to take(p, t).
template <typename Gather, typename Take>
void WalkTriangleParts(uint32_t point, const MeshView& m, float r2, Gather gather, Take take) {
  vdk::guest::StackLocal<EdgeFrame> edges;
  for (int32_t p = 0; p < m.part_count; ++p) {
    if (KindOf(m, p) != kPartTriangles) continue;
    const uint32_t record = PartRecord(m, p);
    if (!gather(p, record)) continue;
    const uint32_t triangles = vdk::guest::At<vdk::be_u32>(record + m.tri_array_offset);
    const int32_t n = ElementCountOf(m, kPartTriangles, record);
    for (int32_t t = 0; t < n; ++t) {
      const auto& corners = vdk::guest::At<TriangleCorners>(triangles + 6u * t);
      if (CornersInside(corners, m.vertex_count) &&
          Near(point, m.vertices, corners, r2, edges.address()))
        take(static_cast<int16_t>(p), static_cast<int16_t>(t));
    }
  }
}

}  // namespace

void AppendTriangleRef(int16_t capacity, uint32_t count, uint32_t list, uint32_t /*mesh*/,
                       int16_t part, int16_t triangle) {
  vdk::guest::Enter(kAppendTriangleRef);
  Append(capacity, count, list, part, triangle);
}
VDK_GUEST_FUNCTION(kAppendTriangleRef, AppendTriangleRef);

void AppendCollisionTriangleRef(int16_t capacity, uint32_t count, uint32_t list, uint32_t mesh_at,
                                int16_t part, int16_t triangle) {
  vdk::guest::Enter(kAppendCollisionTriangleRef);
  const auto mesh = MeshAt(mesh_at);
  if (Within(PartCountOf(*mesh), part)) {
    const auto triangles = TrianglePartAt(mesh, part);
    if (triangles && (SurfaceMaterialFlags(triangles->surface) & kExcludedFlags) != 0) return;
  }
  Append(capacity, count, list, part, triangle);
}
VDK_GUEST_FUNCTION(kAppendCollisionTriangleRef, AppendCollisionTriangleRef);

namespace {

// The tree path: the items of the leaves whose boxes meet the box around the sphere, each handled
// once per query by the visit stamps; an excluded triangle part's item raises the flag byte.
void GatherFromTree(uint32_t point, uint32_t mesh_at, uint32_t tree_at, float r2, float radius,
                    int16_t capacity, uint32_t count, uint32_t list, uint32_t flag) {
  const auto mesh = MeshAt(mesh_at);
  const vdk::GuestPtr<CollisionTree> tree(tree_at);
  const uint32_t vertices = mesh->vertices.get().address();
  const int32_t parts = PartCountOf(*mesh);
  vdk::guest::StackLocal<EdgeFrame> edges;
  TriangleCorners corners;
  struct Query {
    BoundingBox box;
    std::array<vdk::be_u32, kTreeLeafListCapacity> leaves;
    vdk::be_s16 count;
  };
  vdk::guest::StackLocal<Query> query;
  const uint32_t q = query.address();
  BoxAroundSphere(q + offsetof(Query, box), q + offsetof(Query, box) + 12, point, radius);
  CollectLeavesInBox(tree.address(), q + offsetof(Query, box), q + offsetof(Query, box) + 12,
                     q + offsetof(Query, leaves), q + offsetof(Query, count));
  ItemVisits visits;
  const int32_t items = CountOf(tree->itemCount);
  const vdk::GuestPtr<vdk::be_u16> first_item = tree->firstItem;
  const int32_t leaf_count = std::clamp<int32_t>(query->count, 0, kTreeLeafListCapacity);
  for (int32_t i = 0; i < leaf_count; ++i) {
    uint32_t at = vdk::GuestPtr<CollisionTreeNode>(query->leaves[i])->items;
    const int32_t listed = LeafItemCount(at, items);
    at += 2;
    for (int32_t k = 0; k < listed; ++k) {
      const int32_t p = ReadLeafItemNumber(at);
      const int32_t t = ReadLeafItemNumber(at);
      if (p >= parts || PartKindAt(mesh, p) == kPartFree) continue;  // names no item
      const int32_t slot = static_cast<int16_t>(first_item[p].get()) + t;
      if (slot < 0 || slot >= items) continue;
      if (visits.Seen(slot)) continue;  // met through an earlier leaf of this query
      const auto part = TrianglePartAt(mesh, p);
      if (part) {
        if ((SurfaceMaterialFlags(part->surface) & kExcludedFlags) != 0) {
          vdk::guest::At<vdk::be_u8>(flag) = 1;
        } else if (TriangleAt(mesh, part, t, corners) &&
                   Near(point, vertices, corners, r2, edges.address())) {
          AppendCollisionTriangleRef(capacity, count, list, mesh_at, static_cast<int16_t>(p),
                                     static_cast<int16_t>(t));
        }
      }
      visits.Mark(slot);
    }
  }
}

}  // namespace

uint32_t CollectCollisionTrianglesNearPoint(uint32_t point, uint32_t /*unused*/, uint32_t mesh_at,
                                            int16_t capacity, uint32_t count, uint32_t list,
                                            uint32_t flag, float radius) {
  vdk::guest::Enter(kCollectCollisionTrianglesNearPoint);
  const float r2 = StartQuery(count, flag, radius);
  const auto mesh = MeshAt(mesh_at);
  const vdk::GuestPtr<CollisionTree> tree = mesh->tree;
  if (!tree) {
    WalkTriangleParts(
        point, ViewOfCollisionMesh(mesh_at), r2,
        [&](int32_t, uint32_t record) {
          const uint16_t flags = SurfaceMaterialFlags(vdk::guest::At<TrianglePart>(record).surface);
          if ((flags & kExcludedFlags) == 0) return true;
          if ((flags & kReportedFlags) != 0) vdk::guest::At<vdk::be_u8>(flag) = 1;
          return false;
        },
        [&](int16_t p, int16_t t) {
          AppendCollisionTriangleRef(capacity, count, list, mesh_at, p, t);
        });
  } else {
    GatherFromTree(point, mesh_at, tree.address(), r2, radius, capacity, count, list, flag);
  }
  return Found(count);
}
VDK_GUEST_FUNCTION(kCollectCollisionTrianglesNearPoint, CollectCollisionTrianglesNearPoint);

uint32_t CollectDynamicMeshTrianglesNearPoint(uint32_t point, uint32_t /*unused*/, uint32_t mesh_at,
                                              int16_t capacity, uint32_t count, uint32_t list,
                                              uint32_t flag, float radius) {
  vdk::guest::Enter(kCollectDynamicMeshTrianglesNearPoint);
  const float r2 = StartQuery(count, flag, radius);
  WalkTriangleParts(
      point, ViewOfDynamicMesh(mesh_at), r2, [](int32_t, uint32_t) { return true; },
      [&](int16_t p, int16_t t) { AppendTriangleRef(capacity, count, list, mesh_at, p, t); });
  return Found(count);
}
VDK_GUEST_FUNCTION(kCollectDynamicMeshTrianglesNearPoint, CollectDynamicMeshTrianglesNearPoint);

}  // namespace tavo::render::collision
