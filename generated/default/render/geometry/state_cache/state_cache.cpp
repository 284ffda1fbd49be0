// The render-state and texture-stage caches: their two invalidations, the known-state reset, the
// depth-write switch of the render flags, the cached and forced sets, and the cull, addressing and
// texture rules every state application follows.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/cameras/camera_records.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/geometry/state_cache/state_cache_sets.h"

namespace tavo::render::geometry {

namespace {

namespace g = vdk::graphics;

// Render flag 0x08000000 turns depth writing off.
constexpr uint32_t kRenderNoDepthWrite = 0x08000000;

// The reset marker the known-state reset stores.
constexpr uint8_t kStateResetDone = 255;

vdk::GuestPtr<core::RenderContext> Context() {
  return core::kRenderContextPointer->get();
}

}  // namespace

// Changes cache words only and makes no device call. The depth, shader, declaration and
// colour-mask words keep their values, so a cached depth-write set is still skipped when its value
// matches.
void InvalidateRenderStateCache() {
  vdk::guest::Enter<"InvalidateRenderStateCache">();
  RenderStateCache& cache = *kRenderStateCache;
  cache.source_blend = kBlendFactorUnknown;
  cache.destination_blend = kBlendFactorUnknown;
  cache.alpha_test_enable = kStateUnknown;
  cache.alpha_blend_enable = kStateUnknown;
  for (vdk::be_u32& word : cache.further_states)
    word = kStateUnknown;
  cache.cull_mode = kStateUnknown;
  for (uint32_t s = 0; s < kTextureStageCount; ++s) {
    TextureStageState& block = kTextureStageCache[static_cast<int32_t>(s)];
    for (vdk::be_u32& word : block.sampler_states)
      word = kSamplerStateUnknown;
    block.address_u = kSamplerStateUnknown;
    block.address_v = kSamplerStateUnknown;
    // Zero would not do as the marker here: it means no texture, so BindCachedTexture would skip a
    // later bind of 0 and leave the old texture on the device.
    block.texture = kSamplerStateUnknown;
  }
}

// Narrower than InvalidateRenderStateCache: blend, alpha, cull, address and texture words stay, so
// their cached sets go on skipping equal values.
void InvalidateStateCache() {
  vdk::guest::Enter<"InvalidateStateCache">();
  for (vdk::be_u32& word : kRenderStateCache->further_states)
    word = kStateUnknown;
  for (uint32_t s = 0; s < kTextureStageCount; ++s) {
    for (vdk::be_u32& word : kTextureStageCache[static_cast<int32_t>(s)].sampler_states)
      word = kSamplerStateUnknown;
  }
}

// Forced sets reach the device whatever the cache holds, and record the values that later cached
// sets compare with. Blend factors and alpha test are left as they are.
void ResetDepthBlendCullStates() {
  vdk::guest::Enter<"ResetDepthBlendCullStates">();
  RenderStateCache& cache = *kRenderStateCache;
  ForceRenderState(cache.depth_enable, g::rs::kDepthEnable, 1);
  ForceRenderState(cache.depth_write_enable, g::rs::kDepthWriteEnable, 1);
  ForceRenderState(cache.alpha_blend_enable, g::rs::kAlphaBlendEnable, 0);
  ForceRenderState(cache.cull_mode, g::rs::kCullMode, kCullNone);
  *kStateResetMarker = kStateResetDone;
}

void ApplyContextStateFlag() {
  vdk::guest::Enter(kApplyContextStateFlag);
  // Flags 0x08000400 give 0 and 0x400 gives 1. ApplyBlendDescStates stores these flags already
  // masked by render_mask, so a bit cleared there leaves depth writing on.
  const uint32_t enable = (Context()->render_flags & kRenderNoDepthWrite) == 0 ? 1 : 0;
  ForceRenderState(kRenderStateCache->depth_write_enable, g::rs::kDepthWriteEnable, enable);
}
VDK_GUEST_FUNCTION(kApplyContextStateFlag, ApplyContextStateFlag);

// Touches neither the device nor the caches.
void EmptyStateHook() {
  vdk::guest::Enter<"EmptyStateHook">();
}

}  // namespace tavo::render::geometry
