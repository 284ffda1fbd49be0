// The screen vertex ring's append-and-draw steps, shared by the screen drawers of this folder.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "render/passes/screen_records.h"
#include "render/passes/screen_ring_records.h"

namespace tavo::render::passes {

// Locks the ring for n more vertices: the current buffer with the no-overwrite flag while
// count + n <= 4000, otherwise the other buffer, whole, from vertex 0 (the index stored first).
// Stores and answers the locked data (0 without a buffer).
uint32_t LockScreenRingFor(uint32_t n);
// The single-quad form: switches when the count is above 3996 (and for a count past 4000).
uint32_t LockScreenRingForQuad();
// The form that switches only when the count is above 4000 (unsigned).
uint32_t RelockScreenRing();
void UnlockScreenRing();

// Vertex i past the ring count in the locked data.
vdk::GuestPtr<ScreenVertex> ScreenRingVertex(uint32_t i);
// Positions and texture coordinates of the four corners of the quad at the ring's count.
void WriteScreenQuadCorners(const float (&xs)[4], const float (&ys)[4], const float (&us)[4],
                            const float (&vs)[4]);

// Draws n vertices of the current buffer from the base vertex as quads through the shared quad
// index buffer: index source, stream 0 (stride 36, fetch mask 1) and one indexed triangle list of
// (n with bit 0 cleared) + n / 2 indices. Nothing for n = 0.
void DrawScreenRingQuads(uint32_t base, uint32_t n);
// The stream and index source of the ring without the draw.
void BindScreenRingStream();

// The screen vertex shader and its declaration bound, each recorded in its cache word.
void BindScreenShaders();

// The object shader-parameter flag is remembered and the parameters switched off; the matching
// end switches them on again when the remembered flag was 1.
uint32_t SuspendObjectShaderParams();
void ResumeObjectShaderParams(uint32_t remembered);

// The metrics' size and origin as floats (sizes unsigned, origins signed); not valid without a
// record or without width or height, where the drawers draw nothing.
struct ScreenSize {
  float w;
  float h;
  float ox;
  float oy;
  bool valid;
};
ScreenSize ReadScreenMetrics(uint32_t metrics);

// A rectangle by its edges.
struct ScreenEdges {
  float left;
  float top;
  float right;
  float bottom;
};
// Layout units into pixels: each edge times the layout scale, then times the size plus the origin
// (one fused step), the two y edges then times the aspect (width / height times its factor).
ScreenEdges MapLayoutRect(const ScreenSize& size, ScreenEdges rect);

// The material made current with its flag word and the context's two flag words set to flags.
void MakeScreenMaterialCurrent(uint32_t material, uint32_t flags);
// Every flag but 0x400 (no culling), and every flag but 0x8 and 0x400.
inline constexpr uint32_t kScreenFlagsNoCull = 0xFFFFFBFF;
inline constexpr uint32_t kScreenFlagsNoCullTinted = 0xFFFFFBF7;

// The rectangles' begin: maps rect in place into pixels, makes the material current, binds the
// screen shaders, locks four ring vertices and writes their colour (the ring stays locked).
// False, nothing changed, for a null material or metrics without size.
bool BeginScreenRect(uint32_t metrics, ScreenEdges& rect, uint32_t material);

// The drawers other drawers of this folder call directly (their entries are in passes_api.h).
void DrawScreenRect(uint32_t metrics, float left, float top, float right, float bottom,
                    uint32_t material);
void DrawScreenQuadUV(uint32_t points, uint32_t pairs);
void DrawScreenColorRect(uint32_t metrics, float left, float right, float top, float bottom,
                         uint32_t material, uint32_t colour);

// A 0..1 channel as a colour byte: times the colour scale, rounded to single, truncated toward
// zero to a 64-bit integer (saturating; NaN gives the lowest value), its low 8 bits.
uint32_t ColourByte64(float value);

}  // namespace tavo::render::passes
