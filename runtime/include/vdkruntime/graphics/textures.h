// Textures and surfaces: creation, level descriptions, level surfaces, locks and release.
//
// A texture is a TextureHeader (resource.h) whose fetch constant gives its size, format, levels
// and the GPU addresses of level 0 and of levels 1 and up; its memory follows texture_layout.h.
// The layer's own textures have a header from the process heap and memory from the physical heap
// (zero-filled, 4 KB aligned), both freed when the count reaches zero; a header the game filled
// itself (texture_headers.h) frees nothing. A level surface is a SurfaceHeader over a level's
// memory that holds a reference to its texture; asking for the same level again gives the same
// surface with its count raised. Render targets and depth-stencil surfaces live in the tile
// memory at the tile base the game chose; locking one copies its pixels out as rows of 32 bits
// (written back at the unlock unless locked read-only).
//
// Every size, level, format and pitch is checked before memory is touched: a refused call
// returns 0 or the library's error status (status::kInvalidCall, device.h) and writes nothing.
#pragma once

#include <cstdint>
#include <optional>

#include <vdk/guest/be.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/resource_locks.h>
#include <vdkruntime/graphics/texture_layout.h>

namespace vdk::graphics {

// The resource type codes the create calls take.
namespace create_type {
inline constexpr uint32_t kTexture = 3;
}  // namespace create_type

// Usage bits of the surfaces the layer describes (the device's format check takes the same code
// for a depth-stencil format).
namespace usage {
inline constexpr uint32_t kRenderTarget = 1;
inline constexpr uint32_t kDepthStencil = 2;
}  // namespace usage

// What GetLevelDesc and GetSurfaceDesc write (32 bytes); the format code comes first.
struct SurfaceDescription {
  be_u32 format;               // +0
  be_u32 type;                 // +4 ResourceType of the described resource
  be_u32 usage;                // +8
  be_u32 pool;                 // +12
  be_u32 multisample;          // +16
  be_u32 multisample_quality;  // +20
  be_u32 width;                // +24
  be_u32 height;               // +28
};
VDK_RECORD_SIZE(SurfaceDescription, 32);

// Where a render target or depth-stencil surface goes in the tile memory (12 bytes).
struct SurfaceParameters {
  be_u32 tile_base;                // +0
  be_u32 hierarchical_depth_base;  // +4
  be_s32 colour_exp_bias;          // +8
};
VDK_RECORD_SIZE(SurfaceParameters, 12);

// --- Textures ---
// A 2D texture (type create_type::kTexture, depth 1); levels 0 means the whole chain. 0, logged,
// for a refused size, level count, format, depth or type, or when memory runs out.
uint32_t CreateTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                       uint32_t usage, uint32_t format, uint32_t pool, uint32_t type);
// Levels of the texture; 0 for anything that is no texture.
uint32_t GetLevelCount(uint32_t texture);
uint32_t GetLevelDesc(uint32_t texture, uint32_t level, uint32_t description_out);
// The level's surface with its count raised; 0 for a bad texture or level.
uint32_t GetSurfaceLevel(uint32_t texture, uint32_t level);
// rect 0 locks the whole level; a rectangle must lie inside the level and start on a block.
uint32_t LockRect(uint32_t texture, uint32_t level, uint32_t locked_out, uint32_t rect,
                  uint32_t flags);
uint32_t UnlockRect(uint32_t texture, uint32_t level);

// The layout of a texture as its header describes it; nothing for a header that does not
// describe a texture this layer can lay out.
std::optional<TextureLayout> LayoutOf(uint32_t texture);
// The CPU address of a level's memory; 0 when the texture has no memory there.
uint32_t LevelAddress(uint32_t texture, uint32_t level);

// --- Surfaces ---
// parameters 0: tile base 0.
uint32_t CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t multisample,
                            uint32_t parameters);
uint32_t CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                   uint32_t multisample, uint32_t parameters);
// The same for a tile base the host gives (the device's own surfaces): a depth-stencil surface
// when depth, else a render target; 0 (logged) when refused.
uint32_t CreateTileSurface(bool depth, uint32_t width, uint32_t height, uint32_t format,
                           uint32_t multisample, uint32_t tile_base);
uint32_t GetSurfaceDesc(uint32_t surface, uint32_t description_out);
uint32_t LockSurfaceRect(uint32_t surface, uint32_t locked_out, uint32_t rect, uint32_t flags);
uint32_t UnlockSurfaceRect(uint32_t surface);

class TileMemory;
// The tile memory that locks of render targets and depth-stencil surfaces copy from and write
// back to; the device installs its own. Null (the start): such locks give rows that start zeroed.
void SetSurfaceLockTileMemory(TileMemory* memory);

}  // namespace vdk::graphics
