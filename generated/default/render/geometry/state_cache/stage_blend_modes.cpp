// The stage blend modes applied in their device terms, and the states of a draw item's blend
// description over the culling and texture stages of the material being drawn.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/geometry/state_cache/state_cache_sets.h"

namespace tavo::render::geometry {

namespace {

namespace g = vdk::graphics;

constexpr uint32_t kStageBytes = sizeof(MaterialStage);

uint32_t FirstStage(uint32_t material) {
  return material + offsetof(Material, stages);
}

// Depth writing on (or off), then culling off when the cache holds another mode; each set
// without comparing.
void ForceDepthWriteAndCullOff(uint32_t depth_write) {
  RenderStateCache& cache = *kRenderStateCache;
  ForceRenderState(cache.depth_write_enable, g::rs::kDepthWriteEnable, depth_write);
  if (cache.cull_mode != kCullNone) ForceRenderState(cache.cull_mode, g::rs::kCullMode, kCullNone);
}

}  // namespace

uint32_t ApplyStageBlendMode(uint32_t mode) {
  if (mode >= kStageBlendModeCount) return 0;
  const StageBlendStates& states = kStageBlendModes[mode];
  if (!states.applies) return 0;
  SetCachedAlphaBlendEnable(states.blend_enable);
  SetCachedSourceBlend(states.source_blend);
  SetCachedDestinationBlend(states.destination_blend);
  SetCachedAlphaTestEnable(states.alpha_test_enable);
  if (states.depth_write != kDepthWriteUnchanged) SetCachedDepthWriteEnable(states.depth_write);
  return mode == kBlendModeAdditive ? 1 : 0;
}

void ApplyBlendDescStates(uint32_t desc) {
  vdk::guest::Enter<"ApplyBlendDescStates">();
  const auto context = core::kRenderContextPointer->get();
  const uint32_t material = context->draw_material;
  const vdk::GuestPtr<Material> m(material);
  context->render_flags = m->render_flags & context->render_mask;
  *kCurrentMaterialStage = FirstStage(material);
  ApplyCullRule();

  const uint32_t count = m->stage_count;
  if (count == 0) {
    ApplyStageAddressing(0, *kCurrentMaterialStage);
    BindStageTexture(0, *kCurrentMaterialStage);
  } else {
    // A stage count from the material's data walks no more than the stages there are.
    const uint32_t walked = count < kMaterialStageCount ? count : kMaterialStageCount;
    for (uint32_t s = 0; s < walked; ++s) {
      ApplyStageAddressing(s, *kCurrentMaterialStage);
      BindStageTexture(s, *kCurrentMaterialStage);
      *kCurrentMaterialStage = *kCurrentMaterialStage + kStageBytes;
    }
  }

  const vdk::GuestPtr<BlendDesc> d(desc);
  const uint32_t flags = d->flags;
  SetCachedAlphaTestEnable((flags & kBlendDescAlphaTest) != 0 ? 1 : 0);
  SetCachedAlphaBlendEnable((flags & kBlendDescAlphaBlend) != 0 ? 1 : 0);
  if ((flags & kBlendDescSceneMask) == kBlendDescSceneDefaults &&
      kSceneShaderWords->object_params_uploaded != 0) {
    kSceneShaderWords->object_params_uploaded = 0;
    SetSceneShaderConstants();
  }
  if ((flags & kBlendDescAlphaTest) != 0) {
    // The alpha-test enable is set again without its cache word.
    g::SetRenderState(*core::kRenderDevice, g::rs::kAlphaTestEnable, 1);
    ForceDepthWriteAndCullOff(1);
  } else if ((flags & kBlendDescAlphaBlend) != 0) {
    ForceDepthWriteAndCullOff(*kBlendDepthWriteFlag != 0 ? 1 : 0);
  } else {
    ForceRenderState(kRenderStateCache->depth_write_enable, g::rs::kDepthWriteEnable, 1);
  }
  SetCachedSourceBlend(d->source_blend);
  SetCachedDestinationBlend(d->destination_blend);
}

}  // namespace tavo::render::geometry
