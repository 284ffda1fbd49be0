// The immediate batch's shared steps: its current buffer, the locks, the buffer switch, the
// shader binds and the draw of a run, used by the flushes, the reservation and the routines
// that draw a primitive at once.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "render/passes/passes_records.h"

namespace tavo::render::passes {

// The render globals' slots the immediate drawing binds.
inline constexpr uint32_t kImmediateVertexShader = 1;           // the plain immediate shader
inline constexpr uint32_t kImmediateFlushVertexShader = 2;      // the full flush's
inline constexpr uint32_t kImmediateVertexDeclaration = 1;      // the 24-byte vertex
inline constexpr uint32_t kImmediateFlushPixelShader = 42;      // the full flush's
// The lock flag that lets the GPU go on reading what was drawn from the buffer.
inline constexpr uint32_t kLockNoOverwrite = 0x1000;
inline constexpr uint32_t kTriangleList = 4;

void FlushImmediateBatch();
void PrepareImmediateMaterial();
// Room for n more vertices in the batch (a new run when the material changed, the other buffer
// when count + n reaches 8000): the registered routine, called directly by the batch's appenders.
void ReserveImmediateVertices(uint32_t n);

// The current buffer of the batch (its index taken modulo 2).
uint32_t CurrentImmediateBuffer();
// Locks the current buffer whole with the flags and keeps the data pointer.
void LockImmediateBuffer(uint32_t flags);
// Makes the other buffer current, locked whole without flags, from vertex 0.
void SwitchImmediateBuffer();
// The room rule of the routines that draw at once right after a flush: the other buffer from
// vertex 0 when count + n reaches 8000, else the current buffer relocked without overwriting.
void LockImmediateBufferForAppend(uint32_t n);
// Vertex i of the locked data.
inline vdk::GuestPtr<ImmediateVertex> ImmediateVertexAt(uint32_t i) {
  return vdk::GuestPtr<ImmediateVertex>(*kImmediateVertexData) + i;
}
// The vertex shader of the slot and the immediate declaration, set and cached.
void BindImmediateShaders(uint32_t vertex_shader_slot);
// The world matrix of a quad on two axes: rows a, b, a x b (each component a product, then one
// fused multiply-subtract) and the centre, with the image's 0 and 1 in the fourth column.
void BuildQuadWorld(vdk::GuestPtr<engine::transform::Matrix4> world, uint32_t centre, uint32_t a,
                    uint32_t b);
// Unlocks the current buffer and draws vertices start .. end - 1 as quads through the shared
// index buffer.
void DrawImmediateQuads(uint32_t start, uint32_t end);

}  // namespace tavo::render::passes
