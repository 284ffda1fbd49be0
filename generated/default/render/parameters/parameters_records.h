// The render parameters' records and globals: the compiled-shader cache entry, and the tables of
// shader objects and vertex declarations the renderer draws with (the render parameter blocks).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::parameters {

// One compiled shader of a shader cache, keyed there by the shader's name.
struct ShaderCacheEntry {
  vdk::be_u32 source_crc;      // checksum of the source text it was compiled from
  vdk::be_u32 microcode_size;  // bytes
  vdk::be_u32 microcode;       // heap block of microcode_size bytes, owned by the entry
};
VDK_RECORD_SIZE(ShaderCacheEntry, 12);
VDK_RECORD_OFFSET(ShaderCacheEntry, microcode, 8);

// A shader name holds at most this many bytes (the reader's name buffer has one more, for the
// terminating zero); a cache file path at most kCachePathCapacity - 1 characters.
inline constexpr uint32_t kShaderNameCapacity = 128;
inline constexpr uint32_t kCachePathCapacity = 128;

// 128 slots of graphics objects (shader or declaration pointers, 0 for none).
inline constexpr uint32_t kShaderTableSlots = 128;
struct ShaderSlotTable {
  vdk::be_u32 slot[kShaderTableSlots];
};
VDK_RECORD_SIZE(ShaderSlotTable, 512);

// The render parameter blocks A, B and C, 512 bytes apart (the renderer's shader tables): the
// vertex shaders, the pixel shaders and the vertex declarations the renderer selects by fixed
// index. Null until the renderer's start-up creates them.
struct RenderParameterBlocks {
  ShaderSlotTable vertex_shaders;       // block A
  ShaderSlotTable pixel_shaders;        // block B
  ShaderSlotTable vertex_declarations;  // block C
};
VDK_RECORD_SIZE(RenderParameterBlocks, 1536);
VDK_RECORD_OFFSET(RenderParameterBlocks, pixel_shaders, 512);
VDK_RECORD_OFFSET(RenderParameterBlocks, vertex_declarations, 1024);
inline constexpr vdk::GuestPtr<RenderParameterBlocks> kRenderParameterBlocks{0x829A3ED0};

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

// Five further vertex-shader slots that the material and GPU-resource code tests for null to learn
// whether the shader exists.
inline constexpr uint32_t kExternalVertexShaderSlotCount = 5;
struct ExternalVertexShaderSlots {
  vdk::be_u32 slot[kExternalVertexShaderSlotCount];
};
VDK_RECORD_SIZE(ExternalVertexShaderSlots, 20);
inline constexpr vdk::GuestPtr<ExternalVertexShaderSlots> kExternalVertexShaderSlots{
    placed::kExternalVertexShaderSlots.first};
static_assert(sizeof(ExternalVertexShaderSlots) <= placed::kExternalVertexShaderSlots.size);

}  // namespace tavo::render::parameters
