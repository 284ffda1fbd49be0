// The material pass sequence: after the first pass, one more pass per further stage of the
// current material's chain and, with a second colour set, a final pass that multiplies in the
// level's final-pass texture. Passes after a cut-out stage compare depth for equality.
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
using state::SetCachedBlendStates;

// Depth compare EQUAL once a cut-out stage has been drawn.
void EnterDepthEqualAfter(const MaterialStage& stage) {
  if (stage.blend_mode != kBlendModeCutOut || kMaterialPassFlags->depth_equal_active != 0) return;
  state::SetDepthCompare(g::cmp::kEqual);
  kMaterialPassFlags->depth_equal_active = 1;
}

// The states of a further stage's mode; false when the stage's texture uploads the object
// constants itself (the additive mode).
bool ApplyPassMode(const MaterialStage& stage, uint32_t pass) {
  switch (stage.blend_mode) {
    case kBlendModeModulate:
      SetCachedBlendStates(0, 1, kBlendDestinationColour, kBlendZero);
      break;
    case kBlendModeAdditive:
      SetCachedBlendStates(0, 1, kBlendSourceAlpha, kBlendOne);
      UpdateSceneShaderConstants(1, 1);
      return false;
    case kBlendModeOpaque:
      SetCachedBlendStates(0, 0, kBlendOne, kBlendZero);
      if (state::MeshOverridesPass(pass))
        SetCachedBlendStates(0, 1, kBlendSourceAlpha, kBlendInverseSourceAlpha);
      break;
    case kBlendModeTranslucent:
      SetCachedBlendStates(0, stage.blend_param == kTranslucentBlendParam ? 1 : 0,
                           kBlendSourceAlpha, kBlendInverseSourceAlpha);
      ForceRenderState(kRenderStateCache->depth_write_enable, g::rs::kDepthWriteEnable, 0);
      break;
    case kBlendModeDoubleModulate:
      SetCachedBlendStates(0, 1, kBlendDestinationColour, kBlendSourceColour);
      break;
    case kBlendModeCutOut:
      SetCachedBlendStates(1, 0, kBlendOne, kBlendZero);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

int32_t ApplyNextMaterialPass(int32_t pass, uint32_t buffers) {
  vdk::guest::Enter<"ApplyNextMaterialPass">();
  core::RenderContext& context = *core::kRenderContextPointer->get();
  // The chain is walked inside the draw material's four stages only: a stage the cursor does
  // not find there, or a last stage that claims a successor, ends the walk.
  constexpr uint32_t kStageBytes = sizeof(MaterialStage);
  const uint32_t first =
      state::DrawMaterial().address() + static_cast<uint32_t>(offsetof(Material, stages));
  const uint32_t cursor = *kCurrentMaterialStage;
  const bool in_material = cursor - first < kMaterialStageCount * kStageBytes;
  uint32_t index = (cursor - first) / kStageBytes;
  vdk::GuestPtr<MaterialStage> stage(cursor);
  while (in_material && (stage->motion_flags & kStageChainNext) != 0 &&
         index + 1 < kMaterialStageCount) {
    EnterDepthEqualAfter(*stage);
    ++index;
    stage = vdk::GuestPtr<MaterialStage>(first + index * kStageBytes);
    *kCurrentMaterialStage = stage.address();
    const uint8_t mode = stage->blend_mode;
    if (mode == kStageNotApplied || mode == kStageBlendSkipped) continue;
    if (ApplyPassMode(*stage, static_cast<uint32_t>(pass)) &&
        kSceneShaderWords->object_params_uploaded == 0 && context.object_params_flag != 0) {
      kSceneShaderWords->object_params_uploaded = 1;
      SetSceneShaderConstants();
    }
    BindStageTexture(0, stage.address());
    return 1;
  }
  const uint32_t final_texture = context.extra_texture.get().address();
  if (context.second_vertex_colours != 0 && context.recorded_material == 0 &&
      stage->texture.get().address() != 0 && final_texture != 0 && buffers != 0 &&
      vdk::GuestPtr<PartBufferRecord>(buffers)->vertex_format != kNoVertexFormat) {
    EnterDepthEqualAfter(*stage);
    SetCachedBlendStates(0, 1, kBlendDestinationColour, kBlendSourceColour);
    BindCachedTexture(0, vdk::GuestPtr<resources::TextureRecord>(final_texture)->texture);
    SetCachedAddressModes(0, kAddressClamp, kAddressClamp);
    context.recorded_material = 1;
    return 1;
  }
  if (kMaterialPassFlags->depth_equal_active != 0) {
    state::SetDepthCompare(g::cmp::kLessEqual);
    kMaterialPassFlags->depth_equal_active = 0;
  }
  return 0;
}

}  // namespace tavo::render::geometry
