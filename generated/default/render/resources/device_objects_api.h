// The renderer resources that start-up sets up and shutdown takes down: the allocation list, the
// render transform stack, the index-buffer pools, the render-target scratch buffers and the
// screen filter.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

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

namespace tavo::render::resources {

// ---- The screen filter's passes and the scratch buffers' lending -----------------------------

// The filter's object operations: the constructor (the slots cleared, the quad made) returns the
// filter; the destructor body releases the quad; the deleting destructor frees the object too
// when bit 0 of flags is set and returns the filter.
uint32_t ConstructScreenFilter(vdk::GuestPtr<ScreenFilter> filter);
void ReleaseScreenFilterQuad(vdk::GuestPtr<ScreenFilter> filter);
uint32_t DeleteScreenFilter(vdk::GuestPtr<ScreenFilter> filter, uint32_t flags);

// A filtered frame: the begin sends the scene into scratch surface A (part A borrowed for its
// texture, the target cleared); the resolve copies it into that texture and restores the targets;
// the draw puts it back on the current target as one screen quad through the filter's shaders,
// setting cached states only where the caches hold other values, and frees part A.
void ScreenFilterBegin(vdk::GuestPtr<ScreenFilter> filter);
void ScreenFilterResolve(vdk::GuestPtr<ScreenFilter> filter);
void ScreenFilterDraw(vdk::GuestPtr<ScreenFilter> filter);
// Applies a settings block (six words, word 0 the kind; kFilterSettings...).
void ScreenFilterConfigure(vdk::GuestPtr<ScreenFilter> filter, uint32_t settings);

// The same on ScreenFilterInstance; each does nothing while there is no filter.
void BeginScreenFilter();
void ResolveScreenFilter();
void DrawScreenFilter();
// The effects' settings block for the filter (also known as ConfigureOverlayEffect).
inline constexpr vdk::guest::Entry<0x821F1DD0, void(uint32_t settings)> kConfigureScreenFilter;
void ConfigureScreenFilter(uint32_t settings);

// The scratch set's destructor body (surfaces A and B, textures A and B and C released) and its
// deleting destructor (the storage freed too when bit 0 of flags is set; returns the set).
void DestructScratchBufferSet(vdk::GuestPtr<ScratchBufferSet> set);
uint32_t DeleteScratchBufferSet(vdk::GuestPtr<ScratchBufferSet> set, uint32_t flags);

// Lends part A or B of ScratchBuffers: while the part is lent out (or there is no set) each
// out-pointer that is not 0 receives 0; otherwise the part is marked in use and its surface and
// texture are written to the out-pointers that are not 0.
void AcquireScratchBufferA(uint32_t surface_out, uint32_t texture_out);
void AcquireScratchBufferB(uint32_t surface_out, uint32_t texture_out);
// Marks the part free, whoever holds it.
void ReleaseScratchBufferA();
void ReleaseScratchBufferB();
// Writes texture C (0 without a set) to out when out is not 0.
void GetScratchTextureC(uint32_t out);
// Render target 0 becomes surface A, the depth-stencil surface stays (both saved, counted); the
// end puts the saved ones back and releases them.
void BeginScratchTargetA();
void EndScratchTargetA();

}  // namespace tavo::render::resources
