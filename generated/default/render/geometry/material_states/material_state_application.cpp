// The material state application: the device states for the first (or only) pass of the render
// context's current material, one operation per kind of pass, each from stage 0's blend mode.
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
using state::BeginStageZero;
using state::BindPixelShaderSlot;
using state::SetCachedBlendStates;

// The stage's texture record when it has one the device can use (its ready byte set).
bool HasReadyTexture(const MaterialStage& stage) {
  // The address is tested before the record is read, so a stage with no texture never has its
  // ready byte fetched through a null pointer.
  const uint32_t texture = stage.texture.get().address();
  return texture != 0 && vdk::GuestPtr<resources::TextureRecord>(texture)->loaded != 0;
}

void SetTranslucentStates() {
  SetCachedBlendStates(0, 1, kBlendSourceAlpha, kBlendInverseSourceAlpha);
}

void ForceDepthWrite(uint32_t enable) {
  ForceRenderState(kRenderStateCache->depth_write_enable, g::rs::kDepthWriteEnable, enable);
}

}  // namespace

// The full set-up for a pass. It leaves by one of three ways: a stage that is not applied gets
// blending only, a stage without a ready texture gets the shader and an empty sampler 0, and the
// rest get states chosen by blend mode. Each way forces the scene constants to be derived again,
// because another pass may have left the fog values of a different variant.
void ApplyMaterialRenderStates() {
  vdk::guest::Enter(kApplyMaterialRenderStates);
  const vdk::GuestPtr<MaterialStage> stage = BeginStageZero();
  core::kRenderContextPointer->get()->recorded_material = 0;  // no final pass applied yet
  kComputeMaterialDrawParams();
  ApplyCullRule();
  InvalidateRenderStateCache();
  const uint8_t mode = stage->blend_mode;
  // This exit comes before any shader or texture bind, so the pixel shader and sampler 0 keep what
  // the previous draw left.
  if (mode == kStageNotApplied) {
    UpdateSceneShaderConstants(1, 0);
    SetTranslucentStates();
    return;
  }
  BindPixelShaderSlot(kMaterialPixelShader);
  // Without a ready texture the blend mode is ignored: an additive stage also draws as plain
  // translucent, with its fog colour kept.
  if (!HasReadyTexture(*stage)) {
    BindCachedTexture(0, 0);
    UpdateSceneShaderConstants(1, 0);
    SetTranslucentStates();
    return;
  }
  if (mode == kBlendModeAdditive) {
    SetCachedBlendStates(0, 1, kBlendSourceAlpha, kBlendOne);
    // Variant 1 reaches SetFogParameters as no_colour, which stores fog colour 0. Added fog would
    // otherwise brighten the target once more for each additive layer.
    UpdateSceneShaderConstants(1, 1);
  } else if (mode == kBlendModeTranslucent) {
    UpdateSceneShaderConstants(1, 0);
    // Only blend param 2 turns blending on; with 0 or 1 the factors are still recorded but
    // blending stays off.
    SetCachedBlendStates(0, stage->blend_param == kTranslucentBlendParam ? 1 : 0, kBlendSourceAlpha,
                         kBlendInverseSourceAlpha);
    // Must follow the mode's own states, since a non-zero word for pass 0 in the mesh's table
    // replaces them and turns blending on whatever the blend param.
    if (state::MeshOverridesPass(0)) SetTranslucentStates();
  } else {
    // Every other mode lands here, additive 2D, cut-out and opaque included, and blends as
    // translucent.
    UpdateSceneShaderConstants(1, 0);
    SetTranslucentStates();
  }
  ApplyStageAddressing(0, stage.address());
  BindPixelShaderSlot(kMaterialPixelShader);
  BindStageTexture(0, stage.address());
}
VDK_GUEST_FUNCTION(kApplyMaterialRenderStates, ApplyMaterialRenderStates);

// The forced update derives the fog again even when the object's block is the one processed last;
// the blend states come from the pair alone.
void ApplyMaterial(uint32_t pair) {
  vdk::guest::Enter<"ApplyMaterial">();
  UpdateSceneShaderConstants(1, 0);
  ApplyBlendDescStates(pair);
}

// The immediate variant forces its states past the cache comparison, and ends by putting the scene
// constants back to their not-uploaded form instead of deriving fog.
void ApplyImmediateMaterialStates() {
  vdk::guest::Enter(kApplyImmediateMaterialStates);
  const vdk::GuestPtr<MaterialStage> stage = BeginStageZero();
  SetCachedCullMode(kCullNone);
  RenderStateCache& cache = *kRenderStateCache;
  // Blend factors, depth writing, alpha test and blending, each set without comparing.
  auto force = [&](uint32_t source, uint32_t destination, uint32_t depth_write, uint32_t alpha_test,
                   uint32_t blend) {
    ForceRenderState(cache.source_blend, g::rs::kSourceBlend, source);
    ForceRenderState(cache.destination_blend, g::rs::kDestinationBlend, destination);
    ForceDepthWrite(depth_write);
    ForceRenderState(cache.alpha_test_enable, g::rs::kAlphaTestEnable, alpha_test);
    ForceRenderState(cache.alpha_blend_enable, g::rs::kAlphaBlendEnable, blend);
  };
  // The test is for a texture record only, not for its ready byte.
  if (stage->texture.get().address() == 0) {
    force(kBlendSourceAlpha, kBlendInverseSourceAlpha, 1, 0, 1);
    BindPixelShaderSlot(kUntexturedPixelShader);
    BindCachedTexture(0, 0);
  } else {
    ApplyStageAddressing(0, stage.address());
    // The flag decides depth writing for the blended modes alone; cut-out writes depth regardless.
    const uint32_t blended_depth = *kBlendDepthWriteFlag != 0 ? 1 : 0;
    bool applied = true;
    switch (stage->blend_mode) {
      case kBlendModeModulate:
        // Source times target colour plus nothing: 0.5 drawn over 0.8 leaves 0.4.
        force(kBlendDestinationColour, kBlendZero, blended_depth, 0, 1);
        break;
      case kBlendModeAdditive:
      case kBlendModeAdditive2D:
        force(kBlendSourceAlpha, kBlendOne, blended_depth, 0, 1);
        break;
      case kBlendModeOpaque:
      case kBlendModeTranslucent:
      case kStageNotApplied:
        force(kBlendSourceAlpha, kBlendInverseSourceAlpha, blended_depth, 0, 1);
        break;
      case kBlendModeCutOut:
        force(kBlendOne, kBlendZero, 1, 1, 0);
        break;
      // An unlisted mode keeps the previous blend states and pixel shader, yet its texture is
      // still bound below.
      default:
        applied = false;
        break;
    }
    if (applied) BindPixelShaderSlot(kMaterialPixelShader);
    BindStageTexture(0, stage.address());
  }
  RestoreSceneShaderConstants();
}
VDK_GUEST_FUNCTION(kApplyImmediateMaterialStates, ApplyImmediateMaterialStates);

// For draws that run with no pixel shader: the slot is unbound first, and the mode's states come
// from the table instead of a switch.
void ApplyMaterialStatesWithoutShader() {
  vdk::guest::Enter<"ApplyMaterialStatesWithoutShader">();
  const vdk::GuestPtr<MaterialStage> stage = BeginStageZero();
  state::UnbindPixelShader();
  SetCachedCullMode(kCullNone);
  if (stage->texture.get().address() == 0) {
    kDisableObjectShaderParams();
    ForceDepthWrite(1);
    SetTranslucentStates();
    BindCachedTexture(0, 0);
    return;
  }
  ApplyStageAddressing(0, stage.address());
  kComputeMaterialDrawParams();
  // The canonical states of the mode, depth writing set without comparing where the mode sets
  // it; modes that apply nothing (11 and 255 among them) change nothing.
  const uint8_t mode = stage->blend_mode;
  // The range test must come first, as it keeps a mode such as 255 from indexing past the table.
  if (mode < kStageBlendModeCount && kStageBlendModes[mode].applies) {
    const StageBlendStates& states = kStageBlendModes[mode];
    SetCachedAlphaBlendEnable(states.blend_enable);
    SetCachedSourceBlend(states.source_blend);
    SetCachedDestinationBlend(states.destination_blend);
    SetCachedAlphaTestEnable(states.alpha_test_enable);
    if (states.depth_write != kDepthWriteUnchanged) ForceDepthWrite(states.depth_write);
  }
  // Runs for modes that apply nothing too, so the fog constants always belong to the current
  // object.
  UpdateSceneShaderConstants(1, mode == kBlendModeAdditive ? 1 : 0);
  BindStageTexture(0, stage.address());
}

// Sampler 0 takes the stage's texture and sampler 1 the shared second source. The untextured exit
// leaves sampler 1 and the scene constants as they were.
void ApplyMaterialStatesTwoSamplers() {
  vdk::guest::Enter<"ApplyMaterialStatesTwoSamplers">();
  const vdk::GuestPtr<MaterialStage> stage = BeginStageZero();
  SetCachedCullMode(kCullNone);
  RenderStateCache& cache = *kRenderStateCache;
  if (stage->texture.get().address() == 0) {
    SetCachedSourceBlend(kBlendSourceAlpha);
    SetCachedDestinationBlend(kBlendInverseSourceAlpha);
    SetCachedAlphaTestEnable(0);
    ForceRenderState(cache.alpha_blend_enable, g::rs::kAlphaBlendEnable, 1);
    BindPixelShaderSlot(kMaterialPixelShader);
    ForceDepthWrite(1);
    BindCachedTexture(0, 0);
    return;
  }
  SetCachedAddressModes(1, kAddressClamp, kAddressClamp);
  // Factors, alpha test and blending through the cache, depth writing set without comparing.
  auto apply = [&](uint32_t source, uint32_t destination, uint32_t depth_write, uint32_t alpha_test,
                   uint32_t blend, uint32_t shader, int32_t variant) {
    SetCachedSourceBlend(source);
    SetCachedDestinationBlend(destination);
    ForceDepthWrite(depth_write);
    SetCachedAlphaTestEnable(alpha_test);
    SetCachedAlphaBlendEnable(blend);
    BindPixelShaderSlot(shader);
    UpdateSceneShaderConstants(1, variant);
  };
  switch (stage->blend_mode) {
    case kStageNotApplied:
      apply(kBlendSourceAlpha, kBlendInverseSourceAlpha, 0, 0, 1, kMaterialPixelShader, 0);
      break;
    case kBlendModeAdditive:
    case kBlendModeAdditive2D:
      apply(kBlendSourceAlpha, kBlendOne, 0, 0, 1, kMaterialPixelShader, 1);
      break;
    case kBlendModeOpaque:
      apply(kBlendOne, kBlendZero, 1, 1, 0, kSecondSamplerPixelShader, 0);
      break;
    case kBlendModeTranslucent:
      apply(kBlendSourceAlpha, kBlendInverseSourceAlpha, 0, 0, 1, kSecondSamplerPixelShader, 0);
      break;
    case kBlendModeCutOut:
      apply(kBlendOne, kBlendZero, 1, 1, 0, kMaterialPixelShader, 0);
      break;
    // Blend states, depth writing and shader stay as the previous draw set them; only the scene
    // constants are refreshed.
    default:
      UpdateSceneShaderConstants(1, 0);
      break;
  }
  BindStageTexture(0, stage.address());
  // Stays 0, which unbinds sampler 1, when either the target or its texture record is null.
  uint32_t second = 0;
  const uint32_t target = kSecondSamplerSource->target.get().address();
  if (target != 0) {
    const uint32_t record =
        vdk::GuestPtr<SecondSamplerTarget>(target)->source_texture.get().address();
    if (record != 0) second = vdk::GuestPtr<resources::TextureRecord>(record)->texture;
  }
  BindCachedTexture(1, second);
}

// Adds the source scaled by the alpha already in the target: 0.8 over a target alpha of 0.25 adds
// 0.2. No pixel shader is bound, so the one in place is used.
void ApplyDestAlphaAdditiveStates() {
  vdk::guest::Enter<"ApplyDestAlphaAdditiveStates">();
  core::RenderContext& context = *core::kRenderContextPointer->get();
  // Only bits set in both words survive: flags 0xC under mask 0x8 give 0x8.
  context.render_flags = state::DrawMaterial()->render_flags & context.render_mask;
  const vdk::GuestPtr<MaterialStage> stage = BeginStageZero();
  ApplyCullRule();
  RestoreSceneShaderConstants();
  ApplyStageAddressing(0, stage.address());
  BindStageTexture(0, stage.address());
  SetCachedAlphaTestEnable(0);
  SetCachedAlphaBlendEnable(1);
  ForceDepthWrite(0);
  // Comes after the cull rule, so both faces are drawn whatever the rule chose.
  SetCachedCullMode(kCullNone);
  SetCachedSourceBlend(kBlendDestinationAlpha);
  SetCachedDestinationBlend(kBlendOne);
}

}  // namespace tavo::render::geometry
