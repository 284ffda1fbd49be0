// The effect quads' shared steps: the alpha byte of their white colour words, the billboard axes
// of the effect view, the vertex writes and the pinned frame animation of the timed drawers.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>
#include <vdk/ppc/fpu.h>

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

// The effect view's right axis times w and up axis times h (rows 0 and 1 of its matrix).
inline void BillboardAxes(float w, float h, Point3& right, Point3& up) {
  const auto& m = kEffectViewTransform->matrix.m;
  right = {w * float{m[0]}, w * float{m[1]}, w * float{m[2]}};
  up = {h * float{m[4]}, h * float{m[5]}, h * float{m[6]}};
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
// the locked data.
inline void WriteBillboardCorners(uint32_t first, const Point3& p, const Point3& r, const Point3& u,
                                  uint32_t colour, const float (&uv)[4][2]) {
  ImmediateVertex* quad = ImmediateVertexAt(first).get();
  SetVertex(quad[0], {(p.x - r.x) + u.x, (p.y - r.y) + u.y, (p.z - r.z) + u.z}, colour, uv[0][0],
            uv[0][1]);
  SetVertex(quad[1], {(p.x + r.x) + u.x, (p.y + r.y) + u.y, (p.z + r.z) + u.z}, colour, uv[1][0],
            uv[1][1]);
  SetVertex(quad[2], {(p.x + r.x) - u.x, (p.y + r.y) - u.y, (p.z + r.z) - u.z}, colour, uv[2][0],
            uv[2][1]);
  SetVertex(quad[3], {(p.x - r.x) - u.x, (p.y - r.y) - u.y, (p.z - r.z) - u.z}, colour, uv[3][0],
            uv[3][1]);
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
