// Resource headers in the game's own memory: the routines that fill a texture, vertex-buffer or
// index-buffer header the game allocated itself (its pools, the texture headers over a pack
// block) and point it at data the game placed, and the layout query of a texture. A header filled
// here belongs to the game: releasing it frees neither it nor its data.
//
// A texture header's offsets are GPU offsets until the data address is added: the base offset
// becomes level 0's address, the mip offset (0xFFFFFFFF: levels 1 and up follow level 0) that of
// level 1. Data must lie in physical memory on a 4 KB boundary (the fetch constant keeps pages);
// anything else is refused, logged, and leaves the header as it was.
#pragma once

#include <cstdint>

namespace vdk::graphics {

inline constexpr uint32_t kMipsFollowBase = 0xFFFFFFFF;

// Fills the 52-byte header: returns the bytes the texture needs (level 0, then its mips from the
// next 4 KB boundary) and writes level 0's and the mips' sizes to the words base_size_out and
// mip_size_out when they are not 0; 0 (header untouched) for a refused request. pitch 0 is the
// default pitch.
uint32_t SetTextureHeader(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                          uint32_t format, uint32_t pool, uint32_t base_offset, uint32_t mip_offset,
                          uint32_t pitch, uint32_t texture, uint32_t base_size_out,
                          uint32_t mip_size_out);
// Adds the CPU addresses base and mip (as GPU addresses) to the header's level 0 and mip
// offsets; mip is not used for a single-level texture.
void OffsetBaseTextureAddress(uint32_t texture, uint32_t base, uint32_t mip);
// Points a buffer header at address, or adds address to a texture's offsets (both of them, the
// mips at their offset from level 0).
void OffsetResourceAddress(uint32_t resource, uint32_t address);

void SetVertexBufferHeader(uint32_t length, uint32_t usage, uint32_t pool, uint32_t base_offset,
                           uint32_t buffer);
// format: index_format:: (resource.h); another code is refused and the header left as it was.
void SetIndexBufferHeader(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                          uint32_t base_offset, uint32_t buffer);

// The CPU addresses and byte sizes of a texture's level 0 and of its mips, each written to its
// word when that is not 0 (0 address and size for a texture without mips; 0 address for a header
// not yet pointed at data). The region-list arguments are accepted and not written; alignment is
// not used. status::kOk, or status::kInvalidCall (nothing written) for a header that describes
// no texture.
uint32_t GetTextureLayout(uint32_t texture, uint32_t base_data_out, uint32_t base_size_out,
                          uint32_t base_regions_out, uint32_t mip_data_out, uint32_t mip_size_out,
                          uint32_t mip_regions_out, uint32_t alignment);

}  // namespace vdk::graphics
