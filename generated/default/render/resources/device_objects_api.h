// The renderer resources that start-up sets up and shutdown takes down: the allocation list, the
// render transform stack, the index-buffer pools, the render-target scratch buffers and the
// screen filter.
#pragma once

#include <cstdint>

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

// Constructs the shadow map in place for a width x height depth map (its targets built at once)
// and returns it.
uint32_t ConstructCascadedShadowMap(vdk::GuestPtr<CascadedShadowMap> map, uint32_t width,
                                    uint32_t height);
// Releases every render target of the map that is set and clears its handle.
void ReleaseShadowMapTargets(vdk::GuestPtr<CascadedShadowMap> map);

}  // namespace tavo::render::resources
