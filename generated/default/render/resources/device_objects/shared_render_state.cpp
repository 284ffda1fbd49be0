// The shared render-state block's reset.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/device/device_records.h"
#include "render/resources/device_objects_api.h"
#include "render/resources/device_objects_records.h"

namespace tavo::render::resources {

void ResetRenderStateBlock(uint32_t block) {
  vdk::guest::Enter<"ResetRenderStateBlock">();
  // Without the test, a block of 0 would put this store at guest address 1040.
  if (block != 0) vdk::guest::At<vdk::be_f32>(block + kSharedBlockResetFloat) = 0.0f;
  // Runs for a block of 0 too; the mode is read afresh on each call and set directly on the
  // device, not through SetCachedRenderState.
  vdk::graphics::SetRenderState(*core::kRenderDevice, vdk::graphics::rs::kCullMode,
                                *kSharedBlockCullMode);
}

}  // namespace tavo::render::resources
