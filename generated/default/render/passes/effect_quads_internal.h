// The effect quads' shared steps: the alpha byte of their white colour words, the billboard axes
// of the effect view, the vertex writes and the pinned frame animation of the timed drawers.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "render/core/core_records.h"
#include "render/passes/passes_records.h"

namespace tavo::render::passes {

// The render context the drawers work on.
core::RenderContext& CurrentContext();

// The effect view and the batch's quad writers, called by the drawers built on them.
void SetEffectViewInverse(uint32_t view);
void AddBillboardQuad(uint32_t centre, float half_width, float half_height);
void AddColoredBillboardQuad(uint32_t centre, float half_width, float half_height, uint32_t colour);
void AddAxisAlignedQuad(uint32_t centre, float half_x, float half_y, uint32_t colour);

// A position of three single-precision floats.
struct Point3 {
  float x, y, z;
};

// White with the alpha byte of s: s times the image's 0..255 factor rounded to single precision,
// truncated toward zero to 64 bits (saturating, NaN the lowest value), its low 8 bits; a value of
// 256 or more wraps.
uint32_t WhiteWithAlpha(float s);
// The render context's render alpha in the same colour word.
uint32_t WhiteWithRenderAlpha();

// The centre, read as three floats.
Point3 ReadPoint(uint32_t address);
// The effect view's right axis times w and up axis times h (rows 0 and 1 of its matrix).
void BillboardAxes(float w, float h, Point3& right, Point3& up);

// One vertex of the immediate data.
void WriteVertex(uint32_t index, const Point3& p, uint32_t colour, float u, float v);
// One vertex whose position is copied word for word from three floats at the address.
void WriteVertexCopied(uint32_t index, uint32_t position, uint32_t colour, float u, float v);

// The billboard corners of the camera-facing quads: (P - R) + U, (P + R) + U, (P + R) - U,
// (P - R) - U, each step rounded to single precision.
void WriteBillboardCorners(uint32_t first, const Point3& p, const Point3& r, const Point3& u,
                           uint32_t colour, const float (&uv)[4][2]);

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
