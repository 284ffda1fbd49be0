// The debug line list: segments between points, a circle of segments from the image's constants,
// and the pass set-up that prepares the line material for drawing them.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "image_constants.h"
#include "render/context/context_api.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/passes/effect_primitive_records.h"
#include "render/passes/effect_quads_internal.h"
#include "render/passes/passes_api.h"

namespace tavo::render::passes {
namespace {

// Every flag but 0x400: the line material draws without face culling.
constexpr uint32_t kLineFlags = ~uint32_t{0x400};

// A circle point: (cos a x radius + cx, sin a x radius - cy, z), the sine and cosine rounded to
// single precision first, each coordinate one fused step.
void StorePoint(vdk::GuestPtr<engine::transform::Vector3> out, double angle) {
  const float c = static_cast<float>(vdk::crt::Cos(angle));
  const float s = static_cast<float>(vdk::crt::Sin(angle));
  out->x = vdk::ppc::Fmadd(c, *image::kImageFloat99DC, *image::kImageFloat9398);
  out->y = vdk::ppc::Fmsub(s, *image::kImageFloat99DC, *image::kImageFloat10AA0);
  out->z = *kDebugCircleHeight;
}

}  // namespace

void AddDebugLine(uint32_t start, uint32_t end) {
  vdk::guest::Enter(kAddDebugLine);
  const uint32_t i = *kDebugLineCount;
  if (i >= kDebugLineCapacity) return;
  const auto words = kDebugLineList.Field(&DebugLineList::segment).As<vdk::be_u32>() + 8 * i;
  const uint32_t w = image::kOne.As<vdk::be_u32>()->get();
  for (int k = 0; k < 3; ++k) {
    words[k] = vdk::guest::At<vdk::be_u32>(start + 4 * k).get();
    words[4 + k] = vdk::guest::At<vdk::be_u32>(end + 4 * k).get();
  }
  words[3] = w;
  words[7] = w;
  *kDebugLineCount = i + 1;
}
VDK_GUEST_FUNCTION(kAddDebugLine, AddDebugLine);

void AddDebugCircle() {
  vdk::guest::Enter(kAddDebugCircle);
  vdk::guest::StackLocal<engine::transform::Vector3> first;
  vdk::guest::StackLocal<engine::transform::Vector3> points[2];
  const double start = *image::kImageDouble91B8;
  StorePoint(first.ptr(), start);
  uint32_t prev = first.address();
  const float step = *image::kImageFloat9990;
  const float end = *image::kImageFloatF454;
  float angle = step;
  int next = 0;
  // A full list takes no more segments, so the walk ends there too (with any angle step).
  do {
    StorePoint(points[next].ptr(), angle);
    AddDebugLine(prev, points[next].address());
    angle = angle + step;
    prev = points[next].address();
    next ^= 1;
  } while (angle < end && *kDebugLineCount < kDebugLineCapacity);
  AddDebugLine(prev, first.address());
}
VDK_GUEST_FUNCTION(kAddDebugCircle, AddDebugCircle);

void BeginDebugLinePass(uint32_t view) {
  vdk::guest::Enter(kBeginDebugLinePass);
  const uint32_t material = *kDebugLineMaterial;
  if (material == 0 || *kDebugLineCount == 0) return;
  SetEffectViewInverse(view);
  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  // Full alpha, the stored scale's bound written as it is.
  *context.Field(&core::RenderContext::render_alpha).As<vdk::be_u32>() =
      image::kOne.As<vdk::be_u32>()->get();
  kFlushImmediateBatch();
  context->draw_material = material;
  vdk::GuestPtr<geometry::Material>(material)->render_flags = kLineFlags;
  context->render_mask = kLineFlags;
  context->render_flags = kLineFlags;
  context::kOpenInstanceLightList();
  kPrepareImmediateMaterial();
  context->translucent_texture_flag = 1;
  geometry::kApplyImmediateMaterialStates();
  context::kUploadMatrixTimesView(*core::kRenderDevice, 0, kDebugLineObjectMatrix);
}
VDK_GUEST_FUNCTION(kBeginDebugLinePass, BeginDebugLinePass);

}  // namespace tavo::render::passes
