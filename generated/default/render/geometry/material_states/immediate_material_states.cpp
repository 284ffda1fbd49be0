// The immediate states of a submitted draw: whether it must wait as translucent, and for a draw
// made at once the culling, depth, alpha-test, blend and sampler-0 states of its material's stage
// 0 with the object fog constants.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/material_states/material_state_internal.h"
#include "render/geometry/material_states/material_state_records.h"
#include "render/geometry/state_cache/state_cache_records.h"

namespace tavo::render::geometry {

namespace {

namespace g = vdk::graphics;

bool IsAlwaysTranslucentMode(uint8_t mode) {
  return mode == kBlendModeModulate || mode == kBlendModeAdditive ||
         mode == kBlendModeTranslucent || mode == kBlendModeDoubleModulate;
}

// The draw waits as translucent: as state::BlendsAsTranslucent, or a mesh whose first pass is
// forced translucent.
bool MustDefer(const core::RenderContext& context, bool has_texture, uint8_t mode) {
  return state::BlendsAsTranslucent(context, has_texture, mode) || state::MeshOverridesPass(0);
}

void ForceDepthWrite(uint32_t enable) {
  ForceRenderState(kRenderStateCache->depth_write_enable, g::rs::kDepthWriteEnable, enable);
}

}  // namespace

// Without a loaded texture the blend mode is ignored and only the alpha can make the draw
// translucent. The comparison is strict, so an alpha equal to the threshold still counts as
// opaque, and a set kRenderFlagOpaque rules the alpha out altogether.
bool state::BlendsAsTranslucent(const core::RenderContext& context, bool has_texture,
                                uint8_t mode) {
  if (has_texture && IsAlwaysTranslucentMode(mode)) return true;
  return (context.render_flags & kRenderFlagOpaque) == 0 &&
         static_cast<float>(context.render_alpha) < static_cast<float>(*kOpaqueAlpha);
}

void ApplyMaterialImmediateStates() {
  vdk::guest::Enter(kApplyMaterialImmediateStates);
  core::RenderContext& context = *core::kRenderContextPointer->get();
  const vdk::GuestPtr<MaterialStage> stage = state::BeginStageZero();
  // Cleared for each draw because ApplyNextMaterialPass sets it after the final-texture pass; left
  // at 1, it would suppress that pass for this draw.
  context.recorded_material = 0;
  const uint32_t texture = stage->texture.get().address();
  const vdk::GuestPtr<resources::TextureRecord> record(texture);
  // A texture that is not loaded is handled as no texture at all, and the address test comes first
  // so that record 0 is not read.
  const bool has_texture = texture != 0 && record->loaded != 0;
  context.translucent_texture_flag = 0;
  if (context.draw_mode != 0) context.draw_mode = core::kDrawModeOn;
  const uint8_t mode = stage->blend_mode;

  // The test uses the context's render_flags as they stand before the draw parameters are computed
  // below. A deferred draw leaves here with only context fields and the stage cursor changed; no
  // device state has been set.
  if (MustDefer(context, has_texture, mode)) {
    context.draw_flags = context.draw_flags | core::kDrawDeferred;
    if (has_texture && (record->flags & kTextureFlagOpaque) == 0)
      context.translucent_texture_flag = 1;
    return;
  }
  kComputeMaterialDrawParams();
  context.draw_flags = context.draw_flags & ~core::kDrawDeferred;
  ApplyCullRule();

  if (!has_texture) {
    state::SetCachedBlendStates(0, 0, kBlendOne, kBlendZero);
    BindCachedTexture(0, 0);
    UpdateSceneShaderConstants(1, 0);
    return;
  }
  switch (mode) {
    case kBlendModeOpaque:
      ForceDepthWrite(1);
      state::SetCachedBlendStates(0, 0, kBlendOne, kBlendZero);
      break;
    case kBlendModeCutOut:
      ForceDepthWrite(1);
      state::SetCachedBlendStates(1, 0, kBlendOne, kBlendZero);
      // This replaces the culling that ApplyCullRule has just chosen, so it must stay after that
      // call.
      SetCachedCullMode(kCullNone);
      break;
    case kBlendModeAdditive2D:
      state::SetCachedBlendStates(0, 1, kBlendSourceAlpha, kBlendOne);
      // This mode makes its own constants call with a second argument of 1, and the closing call
      // is skipped for it so that it does not follow with 0.
      UpdateSceneShaderConstants(1, 1);
      SetCachedDepthWriteEnable(0);
      break;
    // These two modes keep the blend and depth-write states already in force, yet the texture is
    // still bound below.
    case kStageBlendSkipped:
    case kStageNotApplied:
      break;
    default:
      ForceDepthWrite(1);
      break;
  }
  ApplyStageAddressing(0, stage.address());
  BindCachedTexture(0, record->texture);
  if (mode != kBlendModeAdditive2D) UpdateSceneShaderConstants(1, 0);
}
VDK_GUEST_FUNCTION(kApplyMaterialImmediateStates, ApplyMaterialImmediateStates);

}  // namespace tavo::render::geometry
