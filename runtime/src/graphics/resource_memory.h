// Memory of the layer's own resources and the shared steps of the resource code: headers from the
// process heap, data from the physical heap (zero-filled), lock bookkeeping in the header, and the
// texture header fill that creation and the header routines share.
#pragma once

#include <cstdint>

#include <vdk/guest/bits.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/texture_layout.h>

namespace vdk::graphics::detail {

// Word 0 of a texture fetch constant, bits 22 to 30: the pitch of level 0 in units of 32 blocks.
inline constexpr Lsb0Bits<uint32_t, 22, 30> kFetchPitchUnits;
inline constexpr uint32_t kDimension2D = 1;
inline constexpr uint32_t kPageMask = 0xFFFFF000;

// A zeroed header of size bytes, or 0 (logged).
uint32_t AllocateHeader(uint32_t size, const char* what);
// size bytes of zeroed physical memory on a 4 KB boundary, or 0 (logged).
uint32_t AllocateData(uint32_t size, const char* what);
// The layer's memory of a resource whose count reached zero: the data (at data, when the header
// says the layer owns it) and then the header (when owned).
void FreeOwnedMemory(uint32_t resource, uint32_t data);

bool IsType(uint32_t resource, ResourceType type);
void NoteLock(uint32_t resource);
void NoteUnlock(uint32_t resource);
void MarkPhysicalData(uint32_t resource, bool physical);
bool HasPhysicalData(uint32_t resource);

// Writes a texture header for the layout: the fetch constant with the offsets base_gpu and
// mip_gpu (pages; mip_gpu 0 for one level), the format, usage, pool and pitch. The resource
// header is left to the caller.
void FillTextureHeader(uint32_t texture, const TextureLayout& layout, uint32_t usage, uint32_t pool,
                       uint32_t base_gpu, uint32_t mip_gpu);

// Frees the rows that locks of a tile-memory surface handed out (surfaces.cpp).
void DropSurfaceShadow(uint32_t surface);

// Registers the destroyers of textures and surfaces (once); every creation path calls it.
void RegisterTextureDestroyers();

// The lock of a level's memory at data: the first block of rect (0: the whole level; a rectangle
// must lie inside the level, start on a block, and start at the origin of a tiled level) and the
// level's pitch go to locked_out. status::kInvalidCall, nothing written, otherwise.
uint32_t LockLevel(uint32_t resource, const TextureLayout& layout, uint32_t level, uint32_t data,
                   uint32_t locked_out, uint32_t rect);

}  // namespace vdk::graphics::detail
