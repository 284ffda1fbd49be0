// The effect quads' shared steps: the alpha byte of their white colour words, the billboard axes
// of the effect view, the vertex writes and the pinned frame animation of the timed drawers.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>
#include <vdk/ppc/fpu.h>
#include <vdk/ppc/word_swap.h>

#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "render/core/core_records.h"
#include "render/passes/effect_primitive_records.h"
#include "render/passes/host_point.h"
#include "render/passes/immediate_batch_internal.h"
#include "render/passes/passes_records.h"

namespace tavo::render::passes {

// The render context the drawers work on.
inline core::RenderContext& CurrentContext() {
  return *vdk::GuestPtr<core::RenderContext>(*core::kRenderContextPointer);
}

// The effect view and the batch's quad writers, called by the drawers built on them.
void SetEffectViewInverse(uint32_t view);
void AddBillboardQuad(uint32_t centre, float half_width, float half_height);
void AddColoredBillboardQuad(uint32_t centre, float half_width, float half_height, uint32_t colour);
void AddAxisAlignedQuad(uint32_t centre, float half_x, float half_y, uint32_t colour);


// White with the alpha byte of s: s times the image's 0..255 factor rounded to single precision,
// truncated toward zero to 64 bits (saturating, NaN the lowest value), its low 8 bits; a value of
// 256 or more wraps.
inline uint32_t WhiteWithAlpha(float s) {
  const float scaled = s * *image::kColourByteScale;
  const auto t = static_cast<uint64_t>(vdk::ppc::ConvertToInt64TowardZero(scaled));
  return static_cast<uint32_t>((t & 0xFF) << 24) | 0x00FFFFFFu;
}
// The render context's render alpha in the same colour word.
inline uint32_t WhiteWithRenderAlpha() {
  return WhiteWithAlpha(CurrentContext().render_alpha);
}

// The effect view's right axis times w and up axis times h (rows 0 and 1 of its matrix), as
// vectors (x, y, z in lanes 0 to 2; lane 3, the row's fourth word times the factor, is not used)
// or as points.
inline void BillboardAxes(float w, float h, __m128& right, __m128& up) {
  const auto& m = kEffectViewTransform->matrix.m;
  right = _mm_mul_ps(_mm_set1_ps(w), vdk::ppc::LoadGuestFloats4(&m[0]));
  up = _mm_mul_ps(_mm_set1_ps(h), vdk::ppc::LoadGuestFloats4(&m[4]));
}
inline void BillboardAxes(float w, float h, Point3& right, Point3& up) {
  using vdk::ppc::Lane;
  __m128 r, u;
  BillboardAxes(w, h, r, u);
  right = {Lane<0>(r), Lane<1>(r), Lane<2>(r)};
  up = {Lane<0>(u), Lane<1>(u), Lane<2>(u)};
}

// One vertex of the immediate data.
inline void SetVertex(ImmediateVertex& vertex, const Point3& p, uint32_t colour, float u, float v) {
  vertex.x = p.x;
  vertex.y = p.y;
  vertex.z = p.z;
  vertex.colour = colour;
  vertex.u = u;
  vertex.v = v;
}
inline void WriteVertex(uint32_t index, const Point3& p, uint32_t colour, float u, float v) {
  SetVertex(*ImmediateVertexAt(index), p, colour, u, v);
}
// One vertex whose position is copied word for word from three floats at the address.
void WriteVertexCopied(uint32_t index, uint32_t position, uint32_t colour, float u, float v);

// The billboard corners of the camera-facing quads: (P - R) + U, (P + R) + U, (P + R) - U,
// (P - R) - U, each step rounded to single precision. The quad's four vertices lie together in
// the locked data, written as six 16-byte blocks of byte-swapped words.
inline void WriteBillboardCorners(uint32_t first, const Point3& p, __m128 vr, __m128 vu,
                                  uint32_t colour, const float (&uv)[4][2]) {
  const __m128 vp = _mm_setr_ps(p.x, p.y, p.z, 0.0f);
  const __m128 minus = _mm_sub_ps(vp, vr), plus = _mm_add_ps(vp, vr);
  // Lane 3 of each corner is the colour word: x, y, z, colour as the vertex holds them.
  const __m128 c = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int32_t>(colour)));
  const __m128 c0 = _mm_blend_ps(_mm_add_ps(minus, vu), c, 8);
  const __m128 c1 = _mm_blend_ps(_mm_add_ps(plus, vu), c, 8);
  const __m128 c2 = _mm_blend_ps(_mm_sub_ps(plus, vu), c, 8);
  const __m128 c3 = _mm_blend_ps(_mm_sub_ps(minus, vu), c, 8);
  const __m128 uv01 = _mm_setr_ps(uv[0][0], uv[0][1], uv[1][0], uv[1][1]);
  const __m128 uv23 = _mm_setr_ps(uv[2][0], uv[2][1], uv[3][0], uv[3][1]);
  auto* out = reinterpret_cast<uint8_t*>(ImmediateVertexAt(first).get());
  using vdk::ppc::StoreGuestFloats4;
  StoreGuestFloats4(out + 0, c0);                                                  // x0 y0 z0 c
  StoreGuestFloats4(out + 16, _mm_shuffle_ps(uv01, c1, _MM_SHUFFLE(1, 0, 1, 0)));  // u0 v0 x1 y1
  StoreGuestFloats4(out + 32, _mm_shuffle_ps(c1, uv01, _MM_SHUFFLE(3, 2, 3, 2)));  // z1 c u1 v1
  StoreGuestFloats4(out + 48, c2);                                                 // x2 y2 z2 c
  StoreGuestFloats4(out + 64, _mm_shuffle_ps(uv23, c3, _MM_SHUFFLE(1, 0, 1, 0)));  // u2 v2 x3 y3
  StoreGuestFloats4(out + 80, _mm_shuffle_ps(c3, uv23, _MM_SHUFFLE(3, 2, 3, 2)));  // z3 c u3 v3
}
inline void WriteBillboardCorners(uint32_t first, const Point3& p, const Point3& r, const Point3& u,
                                  uint32_t colour, const float (&uv)[4][2]) {
  WriteBillboardCorners(first, p, _mm_setr_ps(r.x, r.y, r.z, 0.0f),
                        _mm_setr_ps(u.x, u.y, u.z, 0.0f), colour, uv);
}

// The texture rectangle of a sprite sheet's cell (four cells a row, rows counted down from the
// image's one): the cell of the frame the time since the start reaches on the material clock,
// the last one once the frames are past or a period or more before the start.
struct SpriteSheetCell {
  float u0, u1, v_top, v_bottom;
};
SpriteSheetCell SelectSpriteSheetCell(uint32_t material, float start_time);

// Unlocks the current buffer and draws vertices first .. first + count - 1 as a triangle list
// without indices, with the plain immediate shader.
void DrawImmediateTriangles(uint32_t first, uint32_t count);
// Steps the batch past n vertices drawn at once (count and start both), so it is empty again.
void StepPastDrawn(uint32_t n);

// The frame animation held at time one and played once (the drawers that draw at once), and the
// two flags cleared again at their end.
void PinAnimation();
void ReleaseAnimation();

}  // namespace tavo::render::passes
