// Giving back and copying the GPU geometry of a mesh's parts: the release of what the static
// build or the render-mesh path attached to each part, and a private deep copy of another mesh's
// static part geometry.
#pragma once

#include <cstdint>

namespace tavo::render::resources {

// ReleasePartGeometry for every entry of kind 1, the entry count read again after each. Also the
// spatial structures' ReleaseMeshRenderResources and the core's flagged level release.
void ReleaseKind1Attachments(uint32_t mesh);

// Releases the geometry cell of the mesh's entry part_index and clears the cell, unless the mesh
// lives in memory phase 0. Static geometry gives up one reference of each buffer (none from the
// game's own pools) and its record; a render-mesh holder is destroyed. An index outside the
// entries, or an entry that is no part, changes nothing.
void ReleasePartGeometry(uint32_t mesh, int16_t part_index);

// Gives every part of target that has a source part with static geometry a copy of it: 1 when
// every copy was made, 0 at the first that failed (earlier parts keep theirs).
uint32_t CloneMeshGeometry(uint32_t target, uint32_t source);

// New buffers with the source part's bytes and a new record sharing its vertex format: 1 when the
// target part has its copy or none was needed, 0 on failure (nothing left behind, the target's
// cell as it was).
uint32_t ClonePartGeometry(uint32_t target, uint32_t source, int16_t part_index);

}  // namespace tavo::render::resources
