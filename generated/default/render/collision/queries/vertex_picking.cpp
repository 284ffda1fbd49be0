// Picking the vertices of a mesh nearest a ray: every vertex ahead of the origin measured against
// the ray's line and kept in a hit list by that distance (nearest first, of equal distances the
// lower vertex first, never past the capacity), then each entry given the last part in slot order
// whose primitives use its vertex. Indices past the mesh's arrays take no part.
#include <initializer_list>

#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"
#include "render/collision/queries/hits_records.h"
#include "render/collision/queries/mesh_view.h"
#include "render/spatial/spatial_records.h"

namespace tavo::render::collision {

namespace {

using HitPtr = vdk::GuestPtr<CollisionHit>;

// The nearest point's parameter and the point itself, in the picker's frame.
struct PickFrame {
  vdk::be_f32 t;
  Vector3 point;
};

// The list's count as the loops compare it: signed 16-bit.
int32_t CountValue(uint32_t count) {
  return static_cast<int16_t>(vdk::guest::At<vdk::be_u16>(count).get());
}

// The picker over the mesh's vertices.
uint32_t PickVertices(uint32_t origin, uint32_t direction, int16_t capacity, uint32_t count,
                      uint32_t list, const MeshView& mesh) {
  auto& stored = vdk::guest::At<vdk::be_u16>(count);
  stored = 0;
  const HitPtr hits(list);
  vdk::guest::StackLocal<PickFrame> frame;
  const uint32_t t_at = frame.address() + offsetof(PickFrame, t);
  const uint32_t point_at = frame.address() + offsetof(PickFrame, point);
  for (int32_t i = 0; i < mesh.vertex_count; ++i) {
    const float distance =
        ClosestPointOnLine(mesh.vertices + 12u * i, origin, direction, t_at, point_at);
    if (!(frame->t > *image::kZero)) continue;  // only vertices strictly ahead of the origin
    int32_t j = CountValue(count);
    while (j > 0 && hits[j - 1].distance > distance) {
      if (j < capacity) hits[j] = hits[j - 1];  // an entry pushed past the capacity is dropped
      --j;
    }
    if (j >= capacity) continue;
    hits[j].point = frame->point;
    hits[j].distance = distance;
    hits[j].part = static_cast<uint16_t>(i);
    hits[j].vertex = static_cast<uint16_t>(i);
    if (CountValue(count) < capacity) stored += 1;
  }
  return CountValue(count) > 0 ? 1 : 0;
}

// Whether any of the n indices from at (stride bytes apart, width offsets within) is the hit's
// vertex; the vertex is read again for each comparison.
bool AnyIndexIs(const vdk::be_u16& vertex, uint32_t at, int32_t n, uint32_t stride,
                std::initializer_list<uint32_t> offsets) {
  bool found = false;
  for (int32_t e = 0; e < n; ++e)
    for (const uint32_t offset : offsets)
      if (vdk::guest::At<vdk::be_u16>(at + stride * e + offset) == vertex) found = true;
  return found;
}

// Kind 1: the three corners of every triangle, against the vertex read once for the part.
bool TrianglesUse(uint16_t vertex, uint32_t triangles, int32_t n) {
  for (int32_t e = 0; e < 3 * n; ++e)
    if (vdk::guest::At<vdk::be_u16>(triangles + 2u * e) == vertex) return true;
  return false;
}

// Kinds 7 and 8, the same record in both layouts.
bool ElementsUse(uint16_t kind, uint32_t record, vdk::be_u16& vertex) {
  const auto& part = vdk::guest::At<ElementPart>(record);
  const int32_t n = ElementCountOf(part);
  if (kind == kPartSpheres) return AnyIndexIs(vertex, part.elements, n, 12, {8});
  return AnyIndexIs(vertex, part.elements, n, 8, {0, 2});
}

// The post-pass: each entry's part becomes the last part whose primitives use its vertex; the
// point and line parts (kinds 5 and 6) only where the mesh is a dynamic one.
void AssignParts(const MeshView& mesh, int16_t entries, uint32_t list, bool dynamic) {
  const HitPtr hits(list);
  for (int32_t h = 0; h < entries; ++h) {
    for (int32_t p = 0; p < mesh.part_count; ++p) {
      const uint16_t kind = KindOf(mesh, p);
      const uint32_t record = PartRecord(mesh, p);
      bool uses = false;
      if (kind == kPartTriangles) {
        uses = TrianglesUse(hits[h].vertex,
                            vdk::guest::At<vdk::be_u32>(record + mesh.tri_array_offset),
                            ElementCountOf(mesh, kind, record));
      } else if (kind == kPartSpheres || kind == kPartBoxes) {
        uses = ElementsUse(kind, record, hits[h].vertex);
      } else if (dynamic && kind == spatial::kPartPoints) {
        // A match also renumbers the entry's vertex by its place in the list.
        const auto& part = vdk::guest::At<spatial::PointPart>(record);
        const uint32_t indices = part.indices.get().address();
        for (int32_t e = 0; e < CountOf(part.pointCount); ++e) {
          if (vdk::guest::At<vdk::be_u16>(indices + 2u * e) != hits[h].vertex) continue;
          uses = true;
          hits[h].vertex = static_cast<uint16_t>(e);
        }
      } else if (dynamic && kind == spatial::kPartLines) {
        const auto& part = vdk::guest::At<spatial::LinePart>(record);
        uses = AnyIndexIs(hits[h].vertex, part.lines.get().address(), CountOf(part.lineCount), 4,
                          {0, 2});
      }
      if (uses) hits[h].part = static_cast<uint16_t>(p);
    }
  }
}

}  // namespace

void AssignCollisionMeshVertexParts(uint32_t mesh, int16_t entries, uint32_t list) {
  vdk::guest::Enter(kAssignCollisionMeshVertexParts);
  AssignParts(ViewOfCollisionMesh(mesh), entries, list, false);
}
VDK_GUEST_FUNCTION(kAssignCollisionMeshVertexParts, AssignCollisionMeshVertexParts);

void AssignDynamicMeshVertexParts(uint32_t mesh, int16_t entries, uint32_t list) {
  vdk::guest::Enter(kAssignDynamicMeshVertexParts);
  AssignParts(ViewOfDynamicMesh(mesh), entries, list, true);
}
VDK_GUEST_FUNCTION(kAssignDynamicMeshVertexParts, AssignDynamicMeshVertexParts);

uint32_t PickCollisionMeshVertices(uint32_t origin, uint32_t direction, uint32_t mesh,
                                   int16_t capacity, uint32_t count, uint32_t list) {
  vdk::guest::Enter(kPickCollisionMeshVertices);
  const uint32_t result =
      PickVertices(origin, direction, capacity, count, list, ViewOfCollisionMesh(mesh));
  AssignCollisionMeshVertexParts(mesh, static_cast<int16_t>(CountValue(count)), list);
  return result;
}
VDK_GUEST_FUNCTION(kPickCollisionMeshVertices, PickCollisionMeshVertices);

uint32_t PickDynamicMeshVertices(uint32_t origin, uint32_t direction, uint32_t mesh,
                                 int16_t capacity, uint32_t count, uint32_t list) {
  vdk::guest::Enter(kPickDynamicMeshVertices);
  const uint32_t result =
      PickVertices(origin, direction, capacity, count, list, ViewOfDynamicMesh(mesh));
  AssignDynamicMeshVertexParts(mesh, static_cast<int16_t>(CountValue(count)), list);
  return result;
}
VDK_GUEST_FUNCTION(kPickDynamicMeshVertices, PickDynamicMeshVertices);

}  // namespace tavo::render::collision
