// Drawing one mesh part from its GPU geometry: with the material state already applied, once or
// once per material pass, or with the part's own shader pair in one pass. The draw lists, the
// submission and the facing records draw through them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::render::context {

// The part (a resources::MeshPart) with the current material's applied state: the state cache's
// partial reset, no pixel shader, then its fixed pass, or every pass the material's pass
// sequence answers. Nothing without part geometry or when the material's first stage is not
// applied.
void DrawMeshPartPlain(uint32_t part);
inline constexpr vdk::guest::Entry<0x821DB660, void(uint32_t part)> kDrawMeshPartPlain;
// The part with its own shader pair (its render state) in one pass; the part becomes the render
// context's current mesh part. Nothing without a shader pair, when its draw routine answers 1,
// without part geometry or an index buffer, or with the default vertex shader.
void DrawMeshPartShaded(uint32_t part);
inline constexpr vdk::guest::Entry<0x821DB898, void(uint32_t part)> kDrawMeshPartShaded;

}  // namespace tavo::render::context
