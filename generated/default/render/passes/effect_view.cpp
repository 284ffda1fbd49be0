// The effect view: the inverse of a view's camera transform, whose first two matrix rows the
// billboards take as the camera's right and up axes.
#include <vdk/guest/guest.h>

#include "engine/transform/transform_api.h"
#include "image_constants.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/views/view_records.h"
#include "render/passes/effect_primitive_records.h"
#include "render/passes/effect_quads_internal.h"
#include "render/passes/passes_api.h"

namespace tavo::render::passes {

void SetEffectViewInverse(uint32_t view) {
  vdk::guest::Enter(kSetEffectViewInverse);
  const vdk::GuestPtr<core::RenderView> v{view};
  const vdk::GuestPtr<vdk::be_ptr<core::Camera>> cell = v->camera_cell;
  const vdk::GuestPtr<core::Camera> camera = *cell;
  engine::transform::kInvertTransform(kEffectViewTransform, camera.Field(&core::Camera::transform));
  // The rows are copied as words, the fourth component from the image's zero.
  const auto matrix = engine::transform::MatrixOf(kEffectViewTransform).As<vdk::be_u32>();
  const uint32_t zero = image::kZero.As<vdk::be_u32>()->get();
  auto copy_row = [&](vdk::GuestPtr<engine::transform::Vector4> axis, int row) {
    const auto words = axis.As<vdk::be_u32>();
    for (int i = 0; i < 3; ++i)
      words[i] = matrix[4 * row + i].get();
    words[3] = zero;
  };
  copy_row(kEffectViewAxisY, 1);
  copy_row(kEffectViewAxisX, 0);
}
VDK_GUEST_FUNCTION(kSetEffectViewInverse, SetEffectViewInverse);

}  // namespace tavo::render::passes
