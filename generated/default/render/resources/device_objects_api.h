// The renderer resources that start-up sets up and shutdown takes down: the allocation list, the
// render transform stack, the index-buffer pools, the render-target scratch buffers and the
// screen filter.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdkruntime/graphics/helper_math.h>

#include "engine/transform/transform_api.h"
#include "render/resources/device_objects_records.h"

namespace tavo::render::resources {

// Every resource word 0, then every channel word the free marker.
void ResetRenderAllocationList();

// All 100 entries identities, one in use, the current transform on the first.
void InitRenderTransformStack();

// Sets up both index-buffer pools (the header pool from the C runtime, the data pool from
// physical memory) when the game's own buffer pools are enabled; a pool set up already is kept,
// and a pool whose memory could not be had stays unset and hands out nothing. Also
// StartMaterialPools.
void InitIndexBufferPools();

// The scratch buffers made for the render device (ScratchBuffers; 0 when the allocation failed);
// destroyed at shutdown (surfaces A and B and textures A and B released, the set freed).
void CreateScratchBuffers();
void DestroyScratchBuffers();
// The embedded-memory tiles a render target of the size and format takes.
uint32_t RenderTargetTiles(uint32_t width, uint32_t height, uint32_t format);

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

// ---- The index-buffer pools -------------------------------------------------------------------

// Where a region (0..3) of the data or header pool starts.
uint32_t IndexDataRegionStart(uint32_t region);
uint32_t IndexHeaderRegionStart(uint32_t region);
// size bytes in the region, the pointer moved on by size rounded up past the next multiple of 4;
// 0 when they would not leave a byte of the region free, for a region past 3 or a pool not set up.
uint32_t AllocIndexData(uint32_t size, uint32_t region);
uint32_t AllocIndexHeader(uint32_t size, uint32_t region);
// The whole region free again (both pools' for the buffer region, when the own pools are on).
void ResetIndexDataRegion(uint32_t region);
void ResetIndexHeaderRegion(uint32_t region);
void ResetIndexBufferRegion(uint32_t region);
// The used part of a region in percent, rounded down.
uint32_t IndexDataRegionUsage(uint32_t region);
uint32_t IndexHeaderRegionUsage(uint32_t region);
// An index buffer of length bytes of 16-bit indices: with the own pools a header and its data from
// the region (-1 when either does not fit; *out the header or 0), else from the device
// (0x8007000E when it gives none). 0 on success; the device is not used.
int32_t CreateIndexBuffer(uint32_t device, uint32_t length, vdk::GuestPtr<vdk::be_u32> out,
                          uint32_t region);
// The whole data region written to or read from the file: 1, or 0 when the file does not open, a
// transfer comes up short, the region is past 3 or the pool is not set up.
uint32_t SaveIndexDataRegion(uint32_t path, uint32_t region);
uint32_t LoadIndexDataRegion(uint32_t path, uint32_t region);

// ---- The render transform stack ---------------------------------------------------------------

// Push the previous top times the transform, the transform times the previous top, or a copy;
// a push on a full stack is counted and ignored, and a product push on an empty stack pushes a
// copy. A pop takes back an ignored push first, else drops the top; a clear empties the stack and
// a load leaves the transform alone on it.
void PushRenderTransform(engine::transform::TransformPtr transform);
void PushRenderTransformReversed(engine::transform::TransformPtr transform);
void PushRenderTransformCopy(engine::transform::TransformPtr transform);
void PopRenderTransform();
void ClearRenderTransformStack();
void LoadRenderTransform(engine::transform::TransformPtr transform);

// ---- The renderer utility routines ------------------------------------------------------------

// The bytes of level_count levels from width x height, each level halving both (to no less than 1).
int32_t MipChainSize(int8_t bytes_per_texel, int8_t level_count, int32_t width, int32_t height);
// The lowest set bit's index (31 for bit 31 alone, 0 for 0).
uint32_t LowestSetBitIndex(uint32_t value);
// The count lowest bits set (0 for a count outside 0..32), and its inverse (0 for another mask).
uint32_t LowBitMask(int32_t count);
uint32_t LowBitMaskWidth(uint32_t mask);
// Sorts the words in ascending unsigned order, in place.
void SortWordsAscending(vdk::GuestPtr<vdk::be_u32> words, int32_t count);
// Bit 0x80 of the record's word 36, read once and then returned for every record (0 without one).
uint32_t ReadCachedFlag(uint32_t record);
uint32_t ClearUtilityWords();
// 1 when the device takes the format (a texture format code) for textures, else 0.
uint32_t IsTextureFormatSupported(uint32_t format);
uint32_t QueryDeviceCaps();
uint32_t ReturnZero();
uint32_t ReturnZeroB();
uint32_t ReturnOneB();
inline constexpr vdk::guest::Entry<0x821F1E48, void()> kEmptyEffectDrawHook;
void EmptyEffectDrawHook();
void EmptyRendererHookC();

// ---- The resource memory blocks ---------------------------------------------------------------

// A block of size bytes (not cleared) from memory phase 0's second channel, whatever phase is
// current; 0 when the engine allocator has none. Freed back with memory phase 0 pushed likewise.
uint32_t AllocResourceBlock(uint32_t size);
void FreeResourceBlock(uint32_t block);

// ---- The shared render-state block --------------------------------------------------------------

// Clears the block's float +1040 (nothing stored for a block of 0) and sets the render device's
// cull mode to the word kSharedBlockCullMode.
void ResetRenderStateBlock(uint32_t block);

}  // namespace tavo::render::resources
