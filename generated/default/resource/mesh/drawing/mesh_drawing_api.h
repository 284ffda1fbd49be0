// Drawing a render mesh for one instance (its constants, textures, buffers and shader pair, the
// stencil reference 2), the render-state snapshot entries, the render frame counter, the material
// draw submission, and the shared state records with the texture-name tests the render-resource
// builder uses.
#pragma once

#include <cstdint>

#include "render/parameters/parameters_records.h"
#include "resource/level/level_api.h"
#include "resource/mesh/drawing/mesh_drawing_records.h"

namespace tavo::resource::mesh {

// ---- Mesh drawing

// Uploads the instance constant block (registers 0 to 3 straight into the device's copy, then
// five ranges through the constant setter), binds the four textures (only those that differ from
// the sampler cache), the buffers and the shader pair, and draws the triangle list with the
// stencil test writing 2. Nothing unless the parameters were applied and the buffers built.
void DrawMesh(uint32_t mesh, uint32_t block);
// Copies count (1 to 4) textures into the slots of samplers 0 to count - 1; other counts copy
// nothing.
void SetMeshTextures(uint32_t mesh, uint32_t textures, uint32_t count);

// ---- Render-state snapshot entries and the render frame counter

// An entry: a render-state code (0: empty) and its saved value. The deferred draws' pairs are the
// same record and the same two operations (CaptureRenderStatePair, ApplyRenderStatePair).
using RenderStateEntry = render::parameters::RenderStatePair;
inline void SaveRenderStateEntry(uint32_t entry) { level::CaptureRenderStatePair(entry); }
inline void RestoreRenderStateEntry(uint32_t entry) { level::ApplyRenderStatePair(entry); }
// Adds 1 to the render frame counter and returns the new value.
uint32_t AdvanceRenderFrameCounter();

// ---- Material draw submission

// Hands the material's geometry to the renderer's draw path with the render context's current
// draw item (its instance created on its first submission), draw-list entry, object transform
// and camera matrices; returns 1. Nothing is drawn without a render context or a draw item.
uint32_t SubmitMaterialDraw(uint32_t material);

// ---- Shared state records and texture-name tests

// The table entry equal to the 36-byte record (words compared from word 1, then 0, 2 to 8), or a
// new entry holding a copy; 0 when it is new and the table is full.
uint32_t InternStateRecord(uint32_t record);
// 1 when the name of the slot's texture contains neither plain-texture marker (a missing slot or
// texture counts as containing none), else 0.
uint32_t TextureNameLacksMarkers(uint32_t texture_slot);
// 1 when the name of the slot's texture contains any listed marker, else 0.
uint32_t TextureNameHasMarker(uint32_t texture_slot);
// The draw technique builder's names.
inline uint32_t InternDrawTechnique(uint32_t technique) { return InternStateRecord(technique); }
inline uint32_t IsPlainStageTexture(uint32_t stage) { return TextureNameLacksMarkers(stage); }
inline uint32_t HasListedStageTexture(uint32_t stage) { return TextureNameHasMarker(stage); }

}  // namespace tavo::resource::mesh
