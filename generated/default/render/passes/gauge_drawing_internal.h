// The steps both screen gauges share: the set-up on the view group's size, the quads written
// through the screen vertex ring and the three-segment bar filled from its right end.
#pragma once

#include <cstdint>

#include "render/passes/gauge_records.h"

namespace tavo::render::passes {

// The scales of the layout: px, py from layout units to the screen shader's space; ux, uy from
// view-group units to layout units; the reference rectangle's width and height (w, h), the gauge
// width W, the layout scales sx, sy and the group's width B.
struct GaugeScales {
  float px, py, ux, uy;
  float w, h, gauge_width, sx, sy;
  float group_width;
};

// What the set-up remembers for the tear-down.
struct GaugeSetup {
  GaugeScales scales;
  uint32_t object_params;
  uint32_t record;
};

// The view group's size read and the scales made; the object shader parameters switched off, the
// context's record word cleared, the material made current with culling off, its stage applied
// and the screen shaders bound. False, nothing changed, without a material or a group size.
bool BeginGauge(uint32_t material, GaugeSetup& setup);
void EndGauge(const GaugeSetup& setup);

// A quad in layout units: corners (x0, y0), (x0, y1), (x1, y1), (x1, y0) and their texture
// corners (u0, v0), (u0, v1), (u1, v1), (u1, v0).
struct GaugeQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};
// The quad of a layout box with its texture rectangle.
inline GaugeQuad QuadOf(float x0, float y0, float x1, float y1, const GaugeRect& texture) {
  return {x0, y0, x1, y1, texture.x0, texture.y0, texture.x1, texture.y1};
}

// count quads in colour through the ring: locked for reserve vertices, every one of the count's
// vertices coloured and placed (times px, py), unlocked and drawn; the ring count then grows by
// advance.
void DrawGaugeQuads(const GaugeQuad* quads, uint32_t count, uint32_t reserve, uint32_t advance,
                    uint32_t colour, const GaugeScales& scales);

// The bar: segments right (e2..e1), middle (e3..e2) and left (e4..e3), each drawn while the fill
// point lies left of its right end and cut at the fill point with its u interpolated (the left one
// always ends there); from top to bottom.
struct GaugeBar {
  float e1, e2, e3, e4;
  float top, bottom;
  float fill;
  GaugeRect right, middle, left;
};
void DrawGaugeBar(const GaugeBar& bar, uint32_t colour, const GaugeScales& scales);

// The icon value truncated toward zero as a 64-bit integer, its low 32 bits.
int32_t GaugeIconNumber(float value);

}  // namespace tavo::render::passes
