// The render-mesh path of mesh parts: the render mesh classes (creation, group answers, deleting
// destructors), the queries that choose a part's class, and the holder that a part's geometry
// cell keeps.
#pragma once

#include <cstdint>
#include <vector>

#include <vdk/guest/pointer.h>

#include "render/resources/render_mesh_records.h"
#include "render/resources/resources_records.h"
#include "resource/mesh/mesh_class_records.h"

namespace tavo::render::resources {

using resource::mesh::RenderMeshLevel;

// ---- The render mesh classes

// Constructors over storage: each sets its level's table, clears its own and its ancestors'
// fields (bit 7 of level 1's flag byte cleared, of level 7's set, the other bits kept), stores
// the owner phase and returns the object.
uint32_t ConstructRenderMesh(uint32_t object, RenderMeshLevel level, uint32_t owner_phase);
// A new object of the level in memory phase 0, constructed; 0 when the block is refused.
uint32_t CreateRenderMesh(RenderMeshLevel level, uint32_t owner_phase);
// The level's group mask: base 0, then 1, 3, 7, 15, 31.
uint32_t RenderMeshGroupMask(RenderMeshLevel level);
// The level's method table address.
uint32_t RenderMeshTable(RenderMeshLevel level);
// The deleting destructor of a level: its destructor chain, then on bit 0 of flags the storage
// back to the resource blocks. Returns the object.
uint32_t DeleteRenderMesh(uint32_t object, uint32_t flags, RenderMeshLevel level);
// The base's stream operations: nothing done, the stream returned.
uint32_t RenderMeshWriteStream(uint32_t object, uint32_t stream);
uint32_t RenderMeshReadStream(uint32_t object, uint32_t stream);
// Stream extraction: the object's read operation with the stream.
uint32_t ExtractRenderMesh(uint32_t stream, uint32_t object);

// ---- Mesh and material queries (each 1 or 0; nothing changed)

// Also called HasMarkedStageTexture. A part without a material or a stage-0 texture is unmarked;
// without a material no stage matches the stage tests below either.
uint32_t IsStage0TextureMarked(uint32_t ignored_a, uint32_t ignored_b, uint32_t part);
uint32_t HasKind13AttachmentEnabled(uint32_t ignored, uint32_t mesh);
// Also called QualifiesForHeightShader.
uint32_t NeedsRenderMesh7(uint32_t object, uint32_t mesh, uint32_t part);
// Also called DrawnObjectUsesResource.
uint32_t HasMorphChannels(uint32_t object, uint32_t mesh, uint32_t part);
uint32_t AnyStageModeIs4(uint32_t ignored_a, uint32_t ignored_b, uint32_t part);
uint32_t AnyStageBlendModeIs3(uint32_t ignored_a, uint32_t ignored_b, uint32_t part);
uint32_t RendererLevelName();
// The level-name marker test (also called LevelNameLacksMarkers) is LevelAllowsExtraUploads
// (render_conditions_api.h).
void EmptyRendererHookA();
void EmptyRendererHookB();

// ---- The render mesh holder

// Builds the holder of a part on the render-mesh path and stores it in the cell. 1 after a build;
// 0 when a block cannot be allocated (the cell untouched, nothing left allocated).
uint32_t BuildRenderMeshHolder(uint32_t cell, uint32_t object, uint32_t mesh, uint32_t part);
// 1 when the holder's render mesh has the level-31 group and its weights were refreshed, else 0.
uint32_t RefreshMorphWeights(uint32_t holder, uint32_t object, uint32_t mesh);
// The refresh's matching: every weight cleared, then each (key, weight) pair's weight stored at
// the first slot whose key matches; pairs without a slot are dropped. Weights move as words.
void ApplyMorphWeights(vdk::GuestPtr<RenderMeshHolder> holder,
                       const std::vector<std::pair<uint32_t, uint32_t>>& pairs);
// Destroys the holder in the cell, its render mesh and per-vertex block with it; clears the cell.
void ReleaseRenderMeshHolder(uint32_t cell);

}  // namespace tavo::render::resources
