// Shader objects: a vertex or pixel shader keeps its own copy of the microcode it was created
// from, so the game may free or rewrite its blob afterwards. The create calls get only the blob's
// address: its size is the size of the heap block it lies in (the shader caches and the run-time
// compiler allocate each blob as one block), so a blob that is no live heap block is refused.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdkruntime/graphics/resource.h>

namespace vdk::graphics {

inline constexpr uint32_t kMaxMicrocodeBytes = 0x100000;

struct ShaderHeader {
  ResourceHeader header;  // +0
  be_u32 microcode;       // +16 the layer's copy
  be_u32 size;            // +20 bytes
  be_u32 source;          // +24 the blob it was made from
  be_u32 pad;             // +28
};
VDK_RECORD_SIZE(ShaderHeader, 32);

// The new shader, or 0 (logged) for a blob that is no live heap block, is empty or larger than
// kMaxMicrocodeBytes, or when memory runs out.
uint32_t CreateVertexShader(uint32_t microcode);
uint32_t CreatePixelShader(uint32_t microcode);

struct Microcode {
  uint32_t address = 0;  // the shader's copy
  uint32_t size = 0;
};
// The shader's microcode; empty for anything that is no shader.
Microcode ShaderMicrocode(uint32_t shader);

}  // namespace vdk::graphics
