// Streamed part geometry: meshes whose vertices change while the game runs get one GPU vertex per
// source vertex (position, normal and the part's texture layers), an index buffer of the part's
// own triangles and eight vertex buffers that successive uploads of a frame fill in turn.
#pragma once

#include <cstdint>

namespace tavo::render::resources {

// The per-object render effect's entries: build (1) and release (1) the streamed geometry of
// every part of the mesh, in memory phase 0.
uint32_t CreateStreamedMeshGeometry(uint32_t mesh);
uint32_t BuildStreamedMeshGeometry(uint32_t mesh);
uint32_t DestroyStreamedMeshGeometry(uint32_t mesh);
uint32_t ReleaseStreamedMeshGeometry(uint32_t mesh);

// 1 when the part has streamed geometry afterwards (also when it had geometry already), 0 when a
// buffer or the record could not be made (nothing is left behind) or the entry is no part.
uint32_t BuildStreamedPartGeometry(uint32_t mesh, int16_t part_index);
// Gives back the part's buffers (none from the game's own pools) and its record; 1.
uint32_t ReleaseStreamedPartGeometry(uint32_t mesh, int16_t part_index);

// Fills the part's buffer of the ring's current slot with the mesh's current vertices and its
// index buffer with the part's triangles, and moves the ring on (it stays on the last slot).
void UploadStreamedPart(int16_t part_index, uint32_t mesh);

}  // namespace tavo::render::resources
