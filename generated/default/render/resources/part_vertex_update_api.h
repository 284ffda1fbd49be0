// The per-draw rewrite of a mesh's static GPU vertex positions by the scene's wave and noise
// displacement, and the mesh hooks other subsystems call that have no effect.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::render::resources {

// Rewrites the position of every GPU vertex of every part of the mesh from its source position:
// weighted by the stage-0 shading channel while displacement is on, else by the wave (and, for a
// material with generated coordinates, the noise with its second element). Also ProcessMeshWaves.
void AnimatePartVertices(uint32_t mesh);

// A scene record's mesh hook (also CommitMorphInstance): changes nothing.
inline constexpr vdk::guest::Entry<0x821F9918, void(uint32_t record)> kNodeMeshHook;
void NodeMeshHook(uint32_t record);

// Empty hooks: before a streamed mesh is drawn, and for each level of detail the scene visits
// (also MeshChangedHook, which the blend update calls with a mesh and 0).
void EmptyMeshHookA();
inline constexpr vdk::guest::Entry<0x821F99A8, void(uint32_t mesh, uint32_t flags)> kEmptyMeshHookB;
void EmptyMeshHookB(uint32_t mesh, uint32_t flags);

}  // namespace tavo::render::resources
