// The renderer's shader tables: 128 vertex shader slots, 128 pixel shader slots and the vertex
// declaration slots, one after the other, each slot the address of a device object or 0.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::render::parameters {

inline constexpr uint32_t kShaderTableSlots = 128;

struct ShaderTables {
  vdk::be_u32 vertex_shaders[kShaderTableSlots];
  vdk::be_u32 pixel_shaders[kShaderTableSlots];
  vdk::be_u32 vertex_declarations[kShaderTableSlots];
};
VDK_RECORD_SIZE(ShaderTables, 3 * 512);

inline constexpr vdk::GuestPtr<ShaderTables> kShaderTables{0x829A3ED0};

// Slots the screen passes bind.
inline constexpr uint32_t kScreenQuadVertexShader = 23;    // vertex shader and its declaration
inline constexpr uint32_t kGlowPixelShader = 39;
inline constexpr uint32_t kShaderPathPixelShaderB = 40;    // post path bit 0x200
inline constexpr uint32_t kCopyPixelShader = 41;
inline constexpr uint32_t kScreenDropPixelShader = 48;
inline constexpr uint32_t kFilterPathPixelShaderA = 49;    // filter path bit 0x1000
inline constexpr uint32_t kFilterPathPixelShaderB = 50;    // filter path bit 0x2000
inline constexpr uint32_t kShaderPathPixelShaderC = 52;    // post path bit 0x400
inline constexpr uint32_t kShaderPathPixelShaderA = 54;    // post path bit 0x100

}  // namespace tavo::render::parameters
