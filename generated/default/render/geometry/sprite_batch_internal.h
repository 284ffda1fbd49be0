// The sprite batch's steps its drawers share: the slot's buffers made and opened, the quad's
// corners and texture coordinates written.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/pointer.h>
#include <vdk/ppc/fpu.h>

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
// The sprite quads' vertex shader and declaration (slot 1 of the renderer's shader tables), each
// set without comparing and recorded in the render-state cache.
void BindSpriteShaders();

// A quad's four corner positions, corners 0 to 3.
struct QuadCorners {
  float p[kQuadVertices][3];
};

// Appends quads to the open buffer by the append rule: the write pointer and both counts are
// taken when it is made and stored back when it ends (nothing else runs in between).
class SpriteQuadWriter {
 public:
  SpriteQuadWriter();
  ~SpriteQuadWriter();
  SpriteQuadWriter(const SpriteQuadWriter&) = delete;
  SpriteQuadWriter& operator=(const SpriteQuadWriter&) = delete;

  // The next quad (counts and pointer advanced past it), or null when no buffer is open or the
  // buffer has no room for it: then nothing is written.
  SpriteQuad* Next();
  uint32_t VertexCount() const { return vertex_count_; }
  // Writes the corners with one colour and the texture corners (one, one), (zero, one),
  // (zero, zero), (one, zero) of the image's constants.
  void Write(SpriteQuad& quad, const QuadCorners& corners, uint32_t colour) const;

 private:
  uint32_t at_;
  uint32_t vertex_count_;
  uint32_t pending_count_;
  vdk::be_f32 one_;
  vdk::be_f32 zero_;
};

// The material's frame count, its stage-0 texture, and the copy of a whole material into the batch
// material with the copy's stage-0 offsets zeroed.
uint32_t SpriteMaterialFrameCount(uint32_t material);
uint32_t SpriteMaterialTexture(uint32_t material);
void CopyIntoBatchMaterial(uint32_t batch_material, uint32_t source);

// The corners of centre c with half-axes a and b: c - a - b, c + a - b, c + a + b, c - a + b,
// each component in single precision from left to right.
inline QuadCorners CentredQuad(const float (&c)[3], const float (&a)[3], const float (&b)[3]) {
  QuadCorners q;
  for (uint32_t k = 0; k < 3; ++k) {
    q.p[0][k] = c[k] - a[k] - b[k];
    q.p[1][k] = c[k] + a[k] - b[k];
    q.p[2][k] = c[k] + a[k] + b[k];
    q.p[3][k] = c[k] - a[k] + b[k];
  }
  return q;
}

inline SpriteQuad* SpriteQuadWriter::Next() {
  if (at_ == 0 || vertex_count_ > kSpriteBatchCapacity - kQuadVertices) return nullptr;
  SpriteQuad* quad = &vdk::guest::At<SpriteQuad>(at_);
  at_ += sizeof(SpriteQuad);
  vertex_count_ += kQuadVertices;
  pending_count_ += kQuadVertices;
  return quad;
}

inline void SpriteQuadWriter::Write(SpriteQuad& quad, const QuadCorners& corners,
                                    uint32_t colour) const {
  const vdk::be_f32* us[kQuadVertices] = {&one_, &zero_, &zero_, &one_};
  const vdk::be_f32* vs[kQuadVertices] = {&one_, &one_, &zero_, &zero_};
  for (uint32_t i = 0; i < kQuadVertices; ++i) {
    SpriteVertex& v = quad.corner[i];
    v.x = corners.p[i][0];
    v.y = corners.p[i][1];
    v.z = corners.p[i][2];
    v.colour = colour;
    v.u = *us[i];
    v.v = *vs[i];
  }
}

// White with the alpha byte of an opacity of 0..255 (truncated toward zero as a 64-bit integer,
// saturating, then cut to its lowest 8 bits).
inline uint32_t WhiteWithAlpha(float alpha) {
  const uint64_t whole = static_cast<uint64_t>(vdk::ppc::ConvertToInt64TowardZero(alpha));
  return 0x00FFFFFFu | static_cast<uint32_t>((whole & 0xFF) << 24);
}

inline void Load(const engine::transform::Vector3& v, float (&out)[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

}  // namespace tavo::render::geometry
