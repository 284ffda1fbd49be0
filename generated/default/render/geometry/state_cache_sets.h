// The cached and forced sets of the render-state and sampler caches, inline: the state
// applications make many of them per draw, and each is a compare and a device call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/device_records.h"
#include "render/geometry/state_cache_records.h"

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

}  // namespace tavo::render::geometry
