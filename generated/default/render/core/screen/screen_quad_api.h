// The screen quad other subsystems draw with: the quad in guest memory, its corners in pixels and
// its draw from memory.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "render/core/screen/screen_pass_records.h"

namespace tavo::render::core {

// A quad as the draw reads it from memory: four vertices and the six 16-bit indices.
struct ScreenQuad {
  ScreenQuadVertex vertices[kScreenQuadVertices];
  vdk::be_u16 indices[kScreenQuadIndices];
  vdk::Pad<4> unused_220;
};
VDK_RECORD_SIZE(ScreenQuad, 224);

// Writes the six indices 0, 1, 2, 0, 2, 3.
void WriteQuadIndices(vdk::GuestPtr<ScreenQuad> quad);

// The corners of a quad in pixels, in the order top-right, top-left, bottom-left, bottom-right,
// with the quad's z and w; the indices too.
void SetPixelQuadCorners(vdk::GuestPtr<ScreenQuad> quad, float x0, float y0, float x1, float y1);

// Draws the quad as an indexed triangle list from memory, stride 52.
void DrawScreenQuad(uint32_t device, vdk::GuestPtr<ScreenQuad> quad);

}  // namespace tavo::render::core
