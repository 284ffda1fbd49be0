// The sprite batch's steps its drawers share: the slot's buffers made and opened, the quad's
// corners and texture coordinates written.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "render/geometry/sprite_batch_records.h"

namespace tavo::render::geometry {

// The opener of the batch (the function at kOpenSpriteBatch).
void OpenSpriteBatch();

// The current slot's vertex buffer (0 when none).
uint32_t CurrentSpriteBuffer();
// Both words of the write pointer.
void SetSpriteWritePointer(uint32_t address);
// When the current slot has no vertex buffer: makes it and the quad index buffer, and with
// renew_material a new batch material.
void EnsureSpriteBuffers(bool renew_material);
// A batch material when there is none.
void EnsureSpriteBatchMaterial();
// Locks the slot's buffer and points the write pointer after this frame's vertices; 0 there when
// the slot has no buffer or the lock gave none.
void LockSpriteBuffer();
// The identity pattern of the image's one and zero.
void WriteWorldIdentity(vdk::GuestPtr<engine::transform::Matrix4> matrix);

// A quad's four corner positions, corners 0 to 3.
struct QuadCorners {
  float p[kQuadVertices][3];
};
// The corners of centre c with half-axes a and b: c - a - b, c + a - b, c + a + b, c - a + b,
// each component in single precision from left to right.
QuadCorners CentredQuad(const float (&c)[3], const float (&a)[3], const float (&b)[3]);
// Writes the corners with one colour and the texture corners (one, one), (zero, one),
// (zero, zero), (one, zero).
void WriteSpriteQuad(vdk::GuestPtr<SpriteQuad> quad, const QuadCorners& corners, uint32_t colour);

// White with the alpha byte of an opacity of 0..255 (truncated toward zero as a 64-bit integer,
// saturating, then cut to its lowest 8 bits).
uint32_t WhiteWithAlpha(float alpha);

// The material's frame count, its stage-0 texture, and the copy of a whole material into the batch
// material with the copy's stage-0 offsets zeroed.
uint32_t SpriteMaterialFrameCount(uint32_t material);
uint32_t SpriteMaterialTexture(uint32_t material);
void CopyIntoBatchMaterial(uint32_t batch_material, uint32_t source);

inline void Load(const engine::transform::Vector3& v, float (&out)[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

}  // namespace tavo::render::geometry
