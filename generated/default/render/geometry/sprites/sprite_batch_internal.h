// The sprite batch's steps its drawers share: the slot's buffers made and opened, the quad's
// corners and texture coordinates written.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/pointer.h>
#include <vdk/ppc/fpu.h>
#include <vdk/ppc/word_swap.h>

#include "engine/transform/transform_records.h"
#include "render/geometry/sprites/sprite_batch_records.h"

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
// The same as vectors: x, y, z in lanes 0 to 2 (lane 3 is ignored: the colour takes its place).
struct QuadVectors {
  __m128 p[kQuadVertices];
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
  void Write(SpriteQuad& quad, const QuadVectors& corners, uint32_t colour) const;
  void Write(SpriteQuad& quad, const QuadCorners& corners, uint32_t colour) const;

 private:
  uint32_t at_;
  uint32_t vertex_count_;
  uint32_t pending_count_;
  float one_;
  float zero_;
};

// The material's frame count, its stage-0 texture, and the copy of a whole material into the batch
// material with the copy's stage-0 offsets zeroed.
uint32_t SpriteMaterialFrameCount(uint32_t material);
uint32_t SpriteMaterialTexture(uint32_t material);
void CopyIntoBatchMaterial(uint32_t batch_material, uint32_t source);

// Three floats in lanes 0 to 2 of a vector, lane 3 zero.
inline __m128 Vector(const float (&v)[3]) {
  return _mm_setr_ps(v[0], v[1], v[2], 0.0f);
}
// A record's vector the same way, in one 16-byte load: only for a vector followed by at least
// four bytes of its record (padding), whose bits are dropped.
inline __m128 LoadPadded(const engine::transform::Vector3& v) {
  return _mm_blend_ps(vdk::ppc::LoadGuestFloats4(&v), _mm_setzero_ps(), 0x8);
}

// The corners of centre c with half-axes a and b: c - a - b, c + a - b, c + a + b, c - a + b,
// each component in single precision from left to right (the lanes are the components).
inline QuadVectors CentredQuad(__m128 c, __m128 a, __m128 b) {
  const __m128 minus_a = _mm_sub_ps(c, a);
  const __m128 plus_a = _mm_add_ps(c, a);
  return {{_mm_sub_ps(minus_a, b), _mm_sub_ps(plus_a, b), _mm_add_ps(plus_a, b),
           _mm_add_ps(minus_a, b)}};
}

// Inline, as Next and Write are: the append loops make no calls per quad.
inline SpriteQuadWriter::SpriteQuadWriter()
    : at_(*kSpriteWritePointer),
      vertex_count_(kSpriteBatchWords->vertex_count),
      pending_count_(kSpriteBatchWords->pending_count),
      one_(*image::kOne),
      zero_(*image::kZero) {}

inline SpriteQuadWriter::~SpriteQuadWriter() {
  if (at_ == 0) return;
  SetSpriteWritePointer(at_);
  kSpriteBatchWords->vertex_count = vertex_count_;
  kSpriteBatchWords->pending_count = pending_count_;
}

inline SpriteQuad* SpriteQuadWriter::Next() {
  if (at_ == 0 || vertex_count_ > kSpriteBatchCapacity - kQuadVertices) return nullptr;
  SpriteQuad* quad = &vdk::guest::At<SpriteQuad>(at_);
  at_ += sizeof(SpriteQuad);
  vertex_count_ += kQuadVertices;
  pending_count_ += kQuadVertices;
  return quad;
}

// Each vertex's position and colour go as one 16-byte store (the colour word in lane 3).
inline void SpriteQuadWriter::Write(SpriteQuad& quad, const QuadVectors& corners,
                                    uint32_t colour) const {
  static_assert(offsetof(SpriteVertex, colour) == 12);
  const __m128 colour_lane = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int32_t>(colour)));
  const float us[kQuadVertices] = {one_, zero_, zero_, one_};
  const float vs[kQuadVertices] = {one_, one_, zero_, zero_};
  for (uint32_t i = 0; i < kQuadVertices; ++i) {
    SpriteVertex& v = quad.corner[i];
    vdk::ppc::StoreGuestFloats4(&v, _mm_blend_ps(corners.p[i], colour_lane, 0x8));
    v.u = us[i];
    v.v = vs[i];
  }
}

inline void SpriteQuadWriter::Write(SpriteQuad& quad, const QuadCorners& corners,
                                    uint32_t colour) const {
  QuadVectors vectors;
  for (uint32_t i = 0; i < kQuadVertices; ++i) vectors.p[i] = Vector(corners.p[i]);
  Write(quad, vectors, colour);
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
