// Volume boxes fitted to the geometry below their volume nodes: every vertex of every mesh of
// the geometry children, in world space, grows the corners that are still unset.
#include <vdk/guest/guest.h>

#include "engine/transform/transform_api.h"
#include "render/scene_driver/volumes/volumes_api.h"
#include "render/scene_driver/volumes/volumes_internal.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::scene_driver {

namespace {

// The mesh of a geometry child by its type word; 0 for any other kind.
spatial::MeshPtr ChildMesh(SceneNodePtr child) {
  switch (child->owner_kind) {
    case detail::kGeometryPlain:
      return spatial::MeshPtr(child->owner);
    case detail::kGeometryLodShallow:
      return detail::LodMesh(child->owner, false);
    case detail::kGeometryLodDeep32:
    case detail::kGeometryLodDeep64:
      return detail::LodMesh(child->owner, true);
    default:
      return spatial::MeshPtr(0);
  }
}

bool AnyEquals(const engine::transform::Vector3& corner, float value) {
  return corner.x == value || corner.y == value || corner.z == value;
}

}  // namespace

// Comparisons with a NaN are false and change nothing.
void ExpandBoundsByMesh(spatial::MeshPtr mesh, Vec3Ptr lo, Vec3Ptr hi, uint32_t transform) {
  vdk::guest::Enter<"ExpandBoundsByMesh">();
  const int32_t count = spatial::GetMeshVertexCount(mesh);
  if (count <= 0 || mesh->positions.get().address() == 0) return;
  const engine::transform::TransformPtr t(transform);
  vdk::guest::StackLocal<engine::transform::Vector3> cell;
  for (int32_t i = 0; i < count; ++i) {
    spatial::GetMeshVertex(mesh, cell.ptr(), static_cast<int16_t>(i));
    engine::transform::kTransformPoint(cell.ptr(), t, cell.ptr());
    const detail::PointValue p = detail::ReadPoint(*cell);
    if (lo->x > p.x) lo->x = p.x;
    if (hi->x < p.x) hi->x = p.x;
    if (lo->y > p.y) lo->y = p.y;
    if (hi->y < p.y) hi->y = p.y;
    if (lo->z > p.z) lo->z = p.z;
    if (hi->z < p.z) hi->z = p.z;
  }
}

// A corner is stored whole when any of its components was unset before the fit. A child without
// a global transform contributes nothing; a node without a volume is left alone.
void FitVolumeBounds(SceneNodePtr node) {
  vdk::guest::Enter<"FitVolumeBounds">();
  const VolumePtr v(node->owner);
  if (v.address() == 0) return;
  const engine::transform::Vector3 kept_min = v->min_corner;
  const engine::transform::Vector3 kept_max = v->max_corner;
  vdk::guest::StackLocal<engine::transform::Vector3> lo;
  vdk::guest::StackLocal<engine::transform::Vector3> hi;
  *lo = kept_min;
  *hi = kept_max;
  detail::ForEachChild(node, [&](SceneNodePtr child) {
    const spatial::MeshPtr mesh = ChildMesh(child);
    const uint32_t transform = child->global.get().address();
    if (mesh.address() == 0 || transform == 0) return;
    ExpandBoundsByMesh(mesh, lo.ptr(), hi.ptr(), transform);
  });
  if (AnyEquals(kept_max, *kUnsetMaximum)) SetVolumeBoundsMax(v, hi.ptr());
  if (AnyEquals(kept_min, *kUnsetMinimum)) SetVolumeBoundsMin(v, lo.ptr());
}

void FitChildVolumeBounds(SceneNodePtr node) {
  vdk::guest::Enter<"FitChildVolumeBounds">();
  detail::ForEachChild(node, [](SceneNodePtr child) { FitVolumeBounds(child); });
}

}  // namespace tavo::render::scene_driver
