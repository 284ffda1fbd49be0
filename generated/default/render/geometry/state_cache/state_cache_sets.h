// The cached and forced sets of the render-state and sampler caches and the cull, addressing and
// texture rules built on them, inline: the state applications make many of them per draw, and
// each is a compare and a device call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/cameras/camera_records.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/resources/resources_records.h"

namespace tavo::render::geometry {

// The cached set: the device's render state code takes value only when the cache word holds
// another value; then the word takes it. The forced set always calls the device and records.
inline void SetCachedRenderState(vdk::be_u32& slot, uint32_t code, uint32_t value) {
  if (slot == value) return;
  vdk::graphics::SetRenderState(*core::kRenderDevice, code, value);
  slot = value;
}

inline void ForceRenderState(vdk::be_u32& slot, uint32_t code, uint32_t value) {
  vdk::graphics::SetRenderState(*core::kRenderDevice, code, value);
  slot = value;
}

inline void SetCachedSourceBlend(uint32_t factor) {
  SetCachedRenderState(kRenderStateCache->source_blend, vdk::graphics::rs::kSourceBlend, factor);
}
inline void SetCachedDestinationBlend(uint32_t factor) {
  SetCachedRenderState(kRenderStateCache->destination_blend,
                       vdk::graphics::rs::kDestinationBlend, factor);
}
inline void SetCachedAlphaTestEnable(uint32_t enable) {
  SetCachedRenderState(kRenderStateCache->alpha_test_enable, vdk::graphics::rs::kAlphaTestEnable,
                       enable);
}
inline void SetCachedAlphaBlendEnable(uint32_t enable) {
  SetCachedRenderState(kRenderStateCache->alpha_blend_enable,
                       vdk::graphics::rs::kAlphaBlendEnable, enable);
}
inline void SetCachedCullMode(uint32_t mode) {
  SetCachedRenderState(kRenderStateCache->cull_mode, vdk::graphics::rs::kCullMode, mode);
}
inline void SetCachedDepthWriteEnable(uint32_t enable) {
  SetCachedRenderState(kRenderStateCache->depth_write_enable,
                       vdk::graphics::rs::kDepthWriteEnable, enable);
}

// The U and V address modes of a sampler (0..7), each through its cache block, U first.
inline void SetCachedAddressModes(uint32_t sampler, uint32_t u, uint32_t v) {
  if (sampler >= kTextureStageCount) return;
  TextureStageState& block = kTextureStageCache[static_cast<int32_t>(sampler)];
  if (block.address_u != u) {
    vdk::graphics::SetSamplerState(*core::kRenderDevice, sampler, vdk::graphics::ss::kAddressU, u);
    block.address_u = u;
  }
  if (block.address_v != v) {
    vdk::graphics::SetSamplerState(*core::kRenderDevice, sampler, vdk::graphics::ss::kAddressV, v);
    block.address_v = v;
  }
}

// The texture bound to a sampler through its cache block (with the sampler's fetch pending bit,
// counted from the top).
inline void BindCachedTexture(uint32_t sampler, uint32_t texture) {
  if (sampler >= kTextureStageCount) return;
  vdk::be_u32& bound = kTextureStageCache[static_cast<int32_t>(sampler)].texture;
  if (bound == texture) return;
  vdk::graphics::SetTexture(*core::kRenderDevice, sampler, texture, 0x80000000u >> sampler);
  bound = texture;
}

// Render flag 0x400 enables culling, 0x80000 picks the other winding; render-mask bit 0x02000000
// mirrors the winding under a camera whose handedness byte is 0.
inline constexpr uint32_t kRenderCull = 0x400;
inline constexpr uint32_t kRenderCullFlip = 0x80000;
inline constexpr uint32_t kMaskMirrored = 0x02000000;

// The cull mode the render context's flags ask for (0 without render flag 0x400; else 2 or 6 by
// render flag 0x80000, swapped when render-mask bit 0x02000000 is set and the current camera's
// handedness byte is 0), and its cached set.
inline uint32_t WantedCullMode() {
  const vdk::GuestPtr<core::RenderContext> context = core::kRenderContextPointer->get();
  const uint32_t flags = context->render_flags;
  if ((flags & kRenderCull) == 0) return kCullNone;
  bool flip = (flags & kRenderCullFlip) != 0;
  if ((context->render_mask & kMaskMirrored) != 0) {
    // Without a current camera there is no handedness to mirror by.
    const vdk::GuestPtr<core::Camera> camera(context->current_camera);
    if (camera && camera->flag_byte == 0) flip = !flip;
  }
  return flip ? kCullCounterClockwise : kCullClockwise;
}

inline void ApplyCullRule() {
  SetCachedCullMode(WantedCullMode());
}

// The addressing of a stage (stage flags bit 0: U wraps, bit 1: V wraps; clamp otherwise) on a
// sampler, U first; the stage's texture bound to the sampler (its texture record's GPU texture,
// or nothing when the stage has none), each through the sampler's cache block.
inline void ApplyStageAddressing(uint32_t sampler, uint32_t stage) {
  if (sampler >= kTextureStageCount) return;
  const uint32_t flags = vdk::GuestPtr<MaterialStage>(stage)->stage_flags;
  const uint32_t u = (flags & kStageWrapU) != 0 ? kAddressWrap : kAddressClamp;
  const uint32_t v = (flags & kStageWrapV) != 0 ? kAddressWrap : kAddressClamp;
  SetCachedAddressModes(sampler, u, v);
}

inline void BindStageTexture(uint32_t sampler, uint32_t stage) {
  const vdk::GuestPtr<resources::TextureRecord> record =
      vdk::GuestPtr<MaterialStage>(stage)->texture.get();
  BindCachedTexture(sampler, record ? uint32_t{record->texture} : 0u);
}

}  // namespace tavo::render::geometry
