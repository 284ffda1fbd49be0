// The opener of a batch of camera-facing quads with a copy of the current material, and the
// distance from the viewer to a point.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdkruntime/guest_memory.h>

#include "engine/transform/transform_api.h"
#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/sprites/sprite_batch_internal.h"
#include "resource/mesh/vertex_constants/vertex_constants_api.h"

namespace tavo::render::geometry {

namespace {

using engine::transform::Transform;
using engine::transform::Vector3;

vdk::GuestPtr<core::RenderContext> Context() {
  return *core::kRenderContextPointer;
}

// A row starts every four floats and its fourth element is skipped: row 1 reads elements 4, 5 and
// 6.
void StoreScaledRow(const Transform& t, uint32_t row, float scale, Vector3& out) {
  out.x = t.matrix.m[4 * row + 0] * scale;
  out.y = t.matrix.m[4 * row + 1] * scale;
  out.z = t.matrix.m[4 * row + 2] * scale;
}

}  // namespace

void BeginCameraFacingQuadBatch(uint32_t a, uint32_t b, uint32_t c, uint32_t view, float half_width,
                                float half_height) {
  vdk::guest::Enter<"BeginCameraFacingQuadBatch">();
  (void)a;
  (void)b;
  (void)c;
  // The first call renews the material only when it has to make the buffers. The second covers a
  // slot that already had buffers but no batch material.
  EnsureSpriteBuffers(/*renew_material=*/true);
  EnsureSpriteBatchMaterial();
  const vdk::GuestPtr<core::RenderContext> context = Context();
  const uint32_t batch_material = kSpriteBatchWords->material;
  // The context's current material is the source, so it must be read before the next line replaces
  // it. Drawing from the copy leaves the caller's material unchanged, its stage-0 offsets
  // included.
  CopyIntoBatchMaterial(batch_material, context->draw_material);
  context->draw_material = batch_material;

  BindSpriteShaders();
  resource::mesh::kUploadWorldViewProjection();
  kApplyImmediateMaterialStates();

  vdk::guest::StackLocal<Transform> inverse;
  // The first two rows of the inverted camera transform are the camera's axes in the world. Scaled
  // here, they stay in the shared axis globals for whoever appends the quads. They are half-axes:
  // with a row of unit length, a half_width of 8 gives a quad 16 wide.
  PrepareSpriteCamera(inverse.address(), view);
  StoreScaledRow(*inverse, 0, half_width, *kSpriteAxisRight);
  StoreScaledRow(*inverse, 1, half_height, *kSpriteAxisUp);
  // The buffer is still open on return. If the lock gave nothing the write pointer is 0, and later
  // appends write no quads.
  LockSpriteBuffer();
}

float DistanceFromViewer(uint32_t point) {
  vdk::guest::Enter<"DistanceFromViewer">();
  const vdk::GuestPtr<core::RenderContext> context = Context();
  // Both words are reset on every call, including those that return 0 below.
  kSpriteBatchWords->viewer_range = kViewerRange;
  kSpriteBatchWords->viewer_count = 0;
  // A view activated without a camera transform, or a mesh without vertices, has no viewer
  // distance: the point counts as at the viewer.
  if (context->view_transform.get().address() == 0 ||
      context->object_transform.get().address() == 0 ||
      !vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), point, sizeof(Vector3))) {
    return 0.0f;
  }
  // Inverting the view transform turns its translation, elements 12 to 14, into the viewer's
  // position. The point is brought from object space by the object transform, so that both ends of
  // the difference are in the same space.
  vdk::guest::StackLocal<Transform> inverse;
  engine::transform::kInvertTransform(inverse.ptr(), context->view_transform);
  vdk::guest::StackLocal<Vector3> p;
  engine::transform::kTransformPoint(p.ptr(), context->object_transform,
                                     vdk::GuestPtr<Vector3>(point));
  const float dx = p->x - inverse->matrix.m[12];
  const float dy = p->y - inverse->matrix.m[13];
  const float dz = p->z - inverse->matrix.m[14];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace tavo::render::geometry
