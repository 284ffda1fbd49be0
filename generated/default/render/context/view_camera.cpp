// Making a view current: its rectangle becomes the device viewport and its camera the source of
// the view matrix, the inverse camera transform and the projection.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "engine/transform/transform_api.h"
#include "render/context/context_api.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/device/device_records.h"
#include "render/core/views/view_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/passes/passes_api.h"

namespace tavo::render::context {

namespace {

namespace g = vdk::graphics;

// The cull mode of a mirrored camera: the winding that keeps its faces front-facing.
constexpr uint32_t kMirroredCullMode = 6;

}  // namespace

void ApplyRenderViewport(vdk::GuestPtr<RenderView> view) {
  vdk::guest::Enter<"ApplyRenderViewport">();
  if (view.address() == 0) return;  // no view: the viewport stays as it was
  vdk::guest::StackLocal<g::ViewportRecord> viewport;
  viewport->x = static_cast<uint32_t>(view->left.get());
  viewport->y = static_cast<uint32_t>(view->top.get());
  // In 32-bit wrapping arithmetic, as the console's: a forged rectangle cannot overflow.
  const auto span = [](int32_t start, int32_t end) {
    return static_cast<uint32_t>(end) - static_cast<uint32_t>(start) + 1;
  };
  viewport->width = span(view->left, view->right);
  viewport->height = span(view->top, view->bottom);
  viewport->min_z = kZeroFloat;
  viewport->max_z = kUnitFloat;
  g::SetViewport(*core::kRenderDevice, viewport.address());
}

void SetViewFromCamera(core::CameraPtr camera) {
  vdk::guest::Enter<"SetViewFromCamera">();
  passes::kFlushImmediateBatch();
  if (camera.address() == 0) return;
  const auto& m = camera->transform.matrix.m;
  const bool mirrored = camera->flag_byte != 0;
  ViewCameraGlobals& globals = *kViewCameraGlobals;
  for (int row = 0; row < 4; ++row) {
    const float first = m[4 * row];
    globals.view_matrix.m[4 * row] = mirrored ? first : -first;
    globals.view_matrix.m[4 * row + 1] = m[4 * row + 1].get();
    globals.view_matrix.m[4 * row + 2] = m[4 * row + 2].get();
    globals.view_matrix.m[4 * row + 3] = row == 3 ? kUnitFloat : kZeroFloat;
  }
  geometry::RenderStateCache& cache = *geometry::kRenderStateCache;
  if (mirrored && cache.cull_mode != kMirroredCullMode) {
    g::SetRenderState(*core::kRenderDevice, g::rs::kCullMode, kMirroredCullMode);
    cache.cull_mode = kMirroredCullMode;
  }
  engine::transform::kInvertTransform(kCurrentViewInverse, camera.Field(&core::Camera::transform));
  BuildProjectionMatrix(camera);
}

void ViewActivationHook() { vdk::guest::Enter<"ViewActivationHook">(); }

uint32_t BuildProjectionMatrix(core::CameraPtr camera) {
  vdk::guest::Enter<"BuildProjectionMatrix">();
  auto& p = kViewCameraGlobals->projection_matrix.m;
  for (auto& element : p)
    element = 0.0f;
  p[0] = camera->proj_scale_x.get();
  p[5] = camera->proj_scale_y.get();
  const float near_distance = camera->near_distance;
  const float far_distance = camera->far_distance;
  const float q = far_distance / (far_distance - near_distance);
  p[10] = q;
  p[11] = kUnitFloat;
  p[14] = -(near_distance * q);
  return 1;
}

}  // namespace tavo::render::context
