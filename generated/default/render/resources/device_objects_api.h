// The renderer resources that start-up sets up and shutdown takes down: the allocation list, the
// render transform stack, the index-buffer pools, the render-target scratch buffers and the
// screen filter.
#pragma once

#include <cstdint>

#include <vdkruntime/graphics/helper_math.h>

#include "render/resources/device_objects_records.h"

namespace tavo::render::resources {

// Every resource word 0, then every channel word the free marker.
void ResetRenderAllocationList();

// All 100 entries identities, one in use, the current transform on the first.
void InitRenderTransformStack();

// Sets up both index-buffer pools (the header pool from the C runtime, the data pool from
// physical memory) when the game's own buffer pools are enabled; a pool set up already is kept.
void InitIndexBufferPools();

// The scratch buffers made for the render device (ScratchBuffers; 0 when the allocation failed);
// destroyed at shutdown (surfaces A and B and textures A and B released, the set freed).
void CreateScratchBuffers();
void DestroyScratchBuffers();

// The screen filter (ScreenFilterInstance; 0 when the allocation failed) with its screen quad;
// destroyed at shutdown (the quad released, the object freed).
// A vertex buffer holding the quad's four vertices (x, y, z, w, u, v) twice, for two strips.
inline constexpr uint32_t kScreenQuadVertexFloats = 6;
uint32_t CreateScreenQuadBuffer(const float (&quad)[4][kScreenQuadVertexFloats]);

void CreateScreenFilter();
void DestroyScreenFilter();

}  // namespace tavo::render::resources

namespace tavo::render::resources {

// ---- The cascaded shadow map

// Constructs the shadow map in place for a width x height depth map (its targets built at once)
// and returns it.
uint32_t ConstructCascadedShadowMap(vdk::GuestPtr<CascadedShadowMap> map, uint32_t width,
                                    uint32_t height);
// Both bounds of the cascade reset; returns the cascade.
vdk::GuestPtr<ShadowCascade> ResetShadowCascade(vdk::GuestPtr<ShadowCascade> cascade);
// Makes the requested size current, rebuilding every target when it changed.
void ApplyShadowMapSize(vdk::GuestPtr<CascadedShadowMap> map);
// Releases the targets, creates the five of the current size and fills both blur kernels.
void RebuildShadowMapTargets(vdk::GuestPtr<CascadedShadowMap> map);
// Releases every render target of the map that is set and clears its handle.
void ReleaseShadowMapTargets(vdk::GuestPtr<CascadedShadowMap> map);
void ReleaseShadowMapResources(vdk::GuestPtr<CascadedShadowMap> map);

// ---- The shadow depth pass (each does nothing for a null map)

// Depth-only drawing into the map's cleared depth surface, the caller's cull mode saved.
void BeginShadowDepthPass(vdk::GuestPtr<CascadedShadowMap> map);
// Records the cascade and sets the viewport to its tile of the 2 x 2 tiling: x and y the tile's
// corner, the third and fourth fields its right and bottom edges.
void SetShadowCascadeViewport(vdk::GuestPtr<CascadedShadowMap> map, int32_t index);
void EndShadowCascade(vdk::GuestPtr<CascadedShadowMap> map);
// Resets the reserved value and restores the saved cull mode; nothing else.
void EndShadowDepthPass(vdk::GuestPtr<CascadedShadowMap> map);

// ---- Cascade fitting

// The size applied, then the cascades fitted; always 1 (nothing done for a null map).
uint32_t UpdateCascadedShadowMap(vdk::GuestPtr<CascadedShadowMap> map);
// Every cascade's slice, the fixed light's view and every cascade's light matrix.
void UpdateShadowCascades(vdk::GuestPtr<CascadedShadowMap> map);
// Every cascade's corners and slice bounds from the current camera cut to its depth range.
void ComputeCascadeSlices(vdk::GuestPtr<CascadedShadowMap> map);
// The clip cube's corners through the inverse view-projection, divided by w, and their bounds.
void ComputeSliceCorners(vdk::GuestPtr<ShadowCascade> cascade,
                         const vdk::graphics::Matrix4& inverse_view_projection);
// Light view times an orthographic box: across the light the slice cut to the casters (reordered
// when they miss each other), along it the casters' whole depth.
void FitCascadeProjection(vdk::GuestPtr<ShadowCascade> cascade,
                          const vdk::graphics::Matrix4& light_view);
// 1 when the box (minimum x, y, z, maximum x, y, z) overlaps the slice bounds; touching overlaps.
uint32_t BoundsOverlapCascade(vdk::GuestPtr<ShadowCascade> cascade, vdk::GuestPtr<vdk::be_f32> box);

// ---- The apply and blur passes

// Resolves the casters' depth, binds the four textures and the pixel constants 0 to 25, draws the
// full-screen pass over the main colour target and leaves the depth comparison less-or-equal.
// Nothing for a null map.
void ApplyCascadedShadows(vdk::GuestPtr<CascadedShadowMap> map);
void SetupShadowApplyState(vdk::GuestPtr<CascadedShadowMap> map);
void DrawShadowApplyPass(vdk::GuestPtr<CascadedShadowMap> map);
void RestoreDepthCompare(vdk::GuestPtr<CascadedShadowMap> map);
// The half-resolution separable blur of colour target 0 and its composite (nothing for a null map).
void BeginShadowBlur(vdk::GuestPtr<CascadedShadowMap> map);
void BlurAndCompositeShadows(vdk::GuestPtr<CascadedShadowMap> map);

}  // namespace tavo::render::resources
