// Whether a point lies inside the volume parts of a collision mesh or a dynamic mesh: a sphere, box
// or cone part holds it when one of its elements does, a triangle part when the probe segment from
// the point along (0, 0, 1) enters an odd number of the part's triangles from their front side.
// Parts are tried in slot order and the first that holds the point answers; indices past the
// mesh's arrays take no part.
#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"
#include "render/collision/mesh/mesh_internal.h"
#include "render/collision/queries/mesh_view.h"
#include "render/spatial/spatial_records.h"

namespace tavo::render::collision {

namespace {

// The probe vector and the crossing test's two outputs (read by nobody) in the routine's frame.
struct ProbeFrame {
  Vector3 probe;
  Vector3 crossing;
  vdk::be_f32 t;
};

// Whether the part's triangles are entered an odd number of times by the probe from point.
bool TrianglesHold(uint32_t point, const MeshView& mesh, uint32_t record, uint32_t frame) {
  const uint32_t triangles = vdk::guest::At<vdk::be_u32>(record + mesh.tri_array_offset);
  const uint32_t normals = vdk::guest::At<vdk::be_u32>(record + mesh.tri_normal_offset);
  const uint32_t probe = frame + offsetof(ProbeFrame, probe);
  const int32_t count = ElementCountOf(mesh, kPartTriangles, record);
  uint16_t crossings = 0;
  for (int32_t j = 0; j < count; ++j) {
    const auto& corners = vdk::guest::At<TriangleCorners>(triangles + 6u * j);
    if (!CornersInside(corners, mesh.vertex_count)) continue;
    const uint32_t a = VertexAt(mesh, corners.v[0]);
    const uint32_t normal = normals + 12u * j;
    const float w = -geometry::Dot(geometry::Load(normal), geometry::Load(a));
    if (TraceSegmentTriangle(
            point, probe, a, VertexAt(mesh, corners.v[1]), VertexAt(mesh, corners.v[2]), normal, w,
            frame + offsetof(ProbeFrame, t), frame + offsetof(ProbeFrame, crossing)) != 0)
      ++crossings;
  }
  return crossings % 2 != 0;
}

bool SpheresHold(uint32_t point, const MeshView& mesh, const ElementPart& part) {
  for (int32_t e = 0; e < ElementCountOf(part); ++e) {
    const auto& sphere = vdk::guest::At<SphereElement>(part.elements + 12u * e);
    if (!VertexInside(sphere.center, mesh.vertex_count)) continue;
    if (PointInSphere(point, VertexAt(mesh, sphere.center), sphere.radius) != 0) return true;
  }
  return false;
}

bool BoxesHold(uint32_t point, const MeshView& mesh, const ElementPart& part) {
  for (int32_t e = 0; e < ElementCountOf(part); ++e) {
    const auto& box = vdk::guest::At<BoxElement>(part.elements + 8u * e);
    if (!VertexInside(box.minVertex, mesh.vertex_count) ||
        !VertexInside(box.maxVertex, mesh.vertex_count))
      continue;
    if (PointInBox(point, VertexAt(mesh, box.minVertex), VertexAt(mesh, box.maxVertex)))
      return true;
  }
  return false;
}

bool ConesHold(uint32_t point, const MeshView& mesh, const spatial::PairPart& part) {
  for (int32_t e = 0; e < ElementCountOf(part); ++e) {
    const auto& cone = vdk::guest::At<spatial::PairElement>(part.elements + 12u * e);
    if (!VertexInside(cone.v.first, mesh.vertex_count) ||
        !VertexInside(cone.v.second, mesh.vertex_count))
      continue;
    if (PointInCone(point, VertexAt(mesh, cone.v.first), VertexAt(mesh, cone.v.second),
                    cone.value) != 0)
      return true;
  }
  return false;
}

// The loop both routines run; cones says whether kind 9 is tested.
uint32_t MeshHolds(uint32_t point, const MeshView& mesh, bool cones) {
  vdk::guest::StackLocal<ProbeFrame> frame;
  frame->probe.x = *image::kZero;
  frame->probe.y = *image::kZero;
  frame->probe.z = *image::kOne;
  for (int32_t i = 0; i < mesh.part_count; ++i) {
    const uint16_t kind = KindOf(mesh, i);
    const uint32_t record = PartRecord(mesh, i);
    bool holds = false;
    if (kind == kPartTriangles) {
      holds = TrianglesHold(point, mesh, record, frame.address());
    } else if (kind == kPartSpheres) {
      holds = SpheresHold(point, mesh, vdk::guest::At<ElementPart>(record));
    } else if (kind == kPartBoxes) {
      holds = BoxesHold(point, mesh, vdk::guest::At<ElementPart>(record));
    } else if (cones && kind == spatial::kPartPairs) {
      holds = ConesHold(point, mesh, vdk::guest::At<spatial::PairPart>(record));
    }
    if (holds) return 1;
  }
  return 0;
}

}  // namespace

uint32_t PointInCollisionMesh(uint32_t point, uint32_t mesh) {
  vdk::guest::Enter(kPointInCollisionMesh);
  return MeshHolds(point, ViewOfCollisionMesh(mesh), false);
}
VDK_GUEST_FUNCTION(kPointInCollisionMesh, PointInCollisionMesh);

uint32_t PointInDynamicMesh(uint32_t point, uint32_t mesh) {
  vdk::guest::Enter(kPointInDynamicMesh);
  return MeshHolds(point, ViewOfDynamicMesh(mesh), true);
}
VDK_GUEST_FUNCTION(kPointInDynamicMesh, PointInDynamicMesh);

}  // namespace tavo::render::collision
