// The render-state pairs the deferred draws keep: captured from the device and applied to it.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>

#include "render/parameters/parameters_records.h"
#include "resource/level/level_api.h"

namespace tavo::resource::level {

void CaptureRenderStatePair(uint32_t pair) {
  vdk::guest::Enter<"CaptureRenderStatePair">();
  const vdk::GuestPtr<render::parameters::RenderStatePair> p{pair};
  const uint32_t id = p->id;
  if (id == 0) return;
  p->value = vdk::graphics::GetRenderState(*kRenderStateDevice, id);
}

void ApplyRenderStatePair(uint32_t pair) {
  vdk::guest::Enter<"ApplyRenderStatePair">();
  const vdk::GuestPtr<render::parameters::RenderStatePair> p{pair};
  const uint32_t id = p->id;
  if (id == 0) return;
  vdk::graphics::SetRenderState(*kRenderStateDevice, id, p->value);
}

}  // namespace tavo::resource::level
