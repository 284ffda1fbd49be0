// Steps shared by the vertex lighting's kind routines.
#include <atomic>
#include <cmath>

#include <vdk/guest/frame.h>

#include "engine/game/game_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/lighting/lighting_internal.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"

namespace tavo::engine::transform::lighting::detail {

// The category is registered on the first call and its id kept in a local static, so later calls
// just return it.
vdk::LogCategoryId LightingLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("lighting");
  return id;
}

// Caps the count because the directional and beam routines index a fixed array of kMaxLitVertices
// floats with it. A zero or negative count passes through unchanged.
int32_t LitVertexCount(vdk::GuestPtr<LitMesh> mesh) {
  const int32_t count = mesh->vertex_count;
  if (count <= kMaxLitVertices) return count;
  // Reported once per mesh and count in a row, not once per light and frame.
  static std::atomic<uint64_t> reported{0};
  // Mesh address in the high half, count in the low half. Only the last key is kept, so two
  // oversized meshes lit in turn are each logged again.
  const uint64_t key = uint64_t{mesh.address()} << 32 | static_cast<uint32_t>(count);
  if (reported.exchange(key, std::memory_order_relaxed) != key) {
    VDK_LOG_ERROR(LightingLog(), "mesh {:08X} has {} vertices; only the first {} are lit",
                  mesh.address(), count, kMaxLitVertices);
  }
  return kMaxLitVertices;
}

// Inverts only while the flag in draw_flags is clear; code that changes object_transform must
// clear that flag, or the old inverse stays in use.
void MakeObjectInverseValid(vdk::GuestPtr<RenderContext> context) {
  const uint32_t flags = context->draw_flags;
  if ((flags & render::core::kDrawObjectInverseValid) != 0) return;
  InvertTransform(context.Field(&RenderContext::object_inverse), context->object_transform.get());
  context->draw_flags = flags | render::core::kDrawObjectInverseValid;
}

Vec3 ObjectSpaceLightAxis(vdk::GuestPtr<Light> light, vdk::GuestPtr<RenderContext> context) {
  vdk::guest::StackLocal<Vector3> axis;
  GetTransformAxisZ(light.Field(&Light::transform), axis.ptr());
  TransformDirection(axis.ptr(), context->object_transform.get(), axis.ptr());
  const Vec3 d = Load(*axis);
  const float length2 = Dot3(d.x, d.x, d.y, d.y, d.z, d.z);
  // Scales to unit length so the dot products with normals are not stretched by the transform: (0,
  // 0, 2) gives length2 4, k 0.5 and (0, 0, 1). The axis must not be zero.
  const float k = 1.0f / std::sqrt(length2);
  return {d.x * k, d.y * k, d.z * k};
}

// Callers must test the result for null before using it.
vdk::GuestPtr<scene::SceneNode> FirstVolumeNode() {
  const vdk::GuestPtr<scene::SceneNode> root = *game::kLevelSceneRoot;
  if (!root) return root;  // no level loaded: no volumes
  return root->first_child.get();
}

}  // namespace tavo::engine::transform::lighting::detail
