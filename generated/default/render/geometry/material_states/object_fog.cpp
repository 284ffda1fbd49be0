// The object fog: the fog values the scene shader constants upload, derived from an object's fog
// parameter block, and the refresh and restore of the scene constants around object draws.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/material_states/material_state_records.h"
#include "render/geometry/state_cache/state_cache_records.h"

namespace tavo::render::geometry {

namespace {

// Moves a float the fog only copies as its 32-bit word.
void CopyWord(vdk::be_f32& to, const vdk::be_f32& from) {
  vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&to)) =
      static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&from)));
}

// The low byte of the colour component scaled to 0..255 and truncated (a product too large for
// 64 bits gives 0xFF, a NaN 0).
uint32_t ColourByte(float component) {
  const float scaled = *kFogColourScale * component;
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(scaled)) & 0xFF;
}

}  // namespace

void SetFogParameters(uint32_t block, int32_t no_colour) {
  vdk::guest::Enter<"SetFogParameters">();
  const vdk::GuestPtr<FogParameterBlock> b(block);
  ObjectFogValues& fog = *kObjectFogValues;
  SceneShaderWords& scene = *kSceneShaderWords;
  const float low = *kFogLow;
  const float high = *kFogHigh;
  const float start = b->start;
  const float end = b->end;
  const float range = end - start;
  const float d0 = kFogDensityScale * static_cast<float>(b->density_start);
  const float d1 = kFogDensityScale * static_cast<float>(b->density_end);
  CopyWord(scene.constant_y, b->start);
  CopyWord(scene.constant_z, b->end);
  if (range == low) {
    CopyWord(fog.scale, *kFogLow);
    CopyWord(fog.zero_depth, *kFogLow);
  } else {
    fog.scale = (d1 - d0) / range;
    if (d0 == low) {
      CopyWord(fog.zero_depth, b->start);
    } else {
      // The depth at which the line through (start, d0) and (end, d1) reaches zero density.
      fog.zero_depth = vdk::ppc::MultiplySubtractSingle(start, d1, end * d0) / (d1 - d0);
    }
  }
  for (vdk::be_f32& c : b->colour) {
    const float value = c;
    if (value < low) {
      CopyWord(c, *kFogLow);
    } else if (value > high) {
      CopyWord(c, *kFogHigh);
    }
  }
  if (no_colour != 0) {
    fog.colour = 0;
    return;
  }
  fog.colour =
      ColourByte(b->colour[0]) << 16 | ColourByte(b->colour[1]) << 8 | ColourByte(b->colour[2]);
}

void ApplyObjectFog(int32_t force) {
  vdk::guest::Enter<"ApplyObjectFog">();
  core::RenderContext& context = *core::kRenderContextPointer->get();
  const uint32_t block = context.object_params;
  if (block != 0 && (block != context.last_object_params || force != 0)) {
    SetFogParameters(block, 0);
    context.last_object_params = block;
  }
  kSceneShaderWords->object_params_uploaded = 0;
  SetSceneShaderConstants();
}

void RestoreSceneShaderConstants() {
  vdk::guest::Enter<"RestoreSceneShaderConstants">();
  if (kSceneShaderWords->object_params_uploaded == 0) return;
  kSceneShaderWords->object_params_uploaded = 0;
  SetSceneShaderConstants();
}

}  // namespace tavo::render::geometry
