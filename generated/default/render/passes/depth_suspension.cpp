// Depth test suspension around effect drawing: the pending batch is drawn first each time, the
// device's own depth-test value remembered, the test turned off through the cache and put back.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/device/device_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/passes/passes_api.h"
#include "render/passes/screen_records.h"

namespace tavo::render::passes {

namespace {
namespace g = vdk::graphics;
}  // namespace

void SuspendDepthTest() {
  vdk::guest::Enter(kSuspendDepthTest);
  kFlushImmediateBatch();
  const uint32_t device = *core::kRenderDevice;
  *kSavedDepthTestState = g::GetRenderState(device, g::rs::kDepthEnable);
  vdk::be_u32& cached = geometry::kRenderStateCache->depth_enable;
  if (cached != 0) {
    g::SetRenderState(device, g::rs::kDepthEnable, 0);
    cached = 0;
  }
}
VDK_GUEST_FUNCTION(kSuspendDepthTest, SuspendDepthTest);

void RestoreDepthTest() {
  vdk::guest::Enter(kRestoreDepthTest);
  kFlushImmediateBatch();
  const uint32_t saved = *kSavedDepthTestState;
  vdk::be_u32& cached = geometry::kRenderStateCache->depth_enable;
  if (cached != saved) {
    g::SetRenderState(*core::kRenderDevice, g::rs::kDepthEnable, saved);
    cached = saved;
  }
}
VDK_GUEST_FUNCTION(kRestoreDepthTest, RestoreDepthTest);

}  // namespace tavo::render::passes
