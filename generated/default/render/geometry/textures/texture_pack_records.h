// Records of the texture packs and the memory pools they load into: the pack descriptor record,
// the channel pool arena (ordinary memory, which also holds pack descriptors) and the texture
// memory block (physical memory, which holds pack data), the kept texture names, and the tables
// the nearest-neighbour rescale keeps between calls.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::geometry {

// ---- Pools -------------------------------------------------------------------------------------

inline constexpr uint32_t kPoolCount = 4;

// The channel pool arena: one C runtime block of 512,000 bytes in four pools, pool k serving
// channel pair k (channels 2k and 2k + 1). Pack descriptors are read into it too.
inline constexpr uint32_t kChannelArenaBytes = 512000;
inline constexpr uint32_t kChannelPoolSizes[kPoolCount] = {204800, 102400, 102400, 102400};

// The texture memory block: physical memory of 0x4500000 bytes, 4 KB aligned, in four pools.
inline constexpr uint32_t kTextureBlockBytes = 0x4500000;
inline constexpr uint32_t kTextureBlockAlignment = 0x1000;
inline constexpr uint32_t kTexturePoolSizes[kPoolCount] = {0x2D00000, 0x1400000, 0x200000,
                                                           0x200000};

namespace detail {
constexpr uint32_t Sum(const uint32_t (&sizes)[kPoolCount]) {
  uint32_t total = 0;
  for (uint32_t size : sizes)
    total += size;
  return total;
}
}  // namespace detail
static_assert(detail::Sum(kChannelPoolSizes) == kChannelArenaBytes);
static_assert(detail::Sum(kTexturePoolSizes) == kTextureBlockBytes);

struct PoolSet {
  vdk::be_u32 base;                 // 0 until the block exists
  vdk::be_u32 cursors[kPoolCount];  // the next free address of each pool
};
VDK_RECORD_SIZE(PoolSet, 20);

struct TexturePoolWords {
  PoolSet channel_pools;          // ChannelPoolBase, ChannelPoolCursors
  PoolSet texture_pools;          // TextureMemoryBlock, TexturePoolCursor
  vdk::be_u8 shared_pack_loaded;  // 1 once the pack of channels 0 and 1 is bound
  vdk::Pad<23> unused_41;
};
VDK_RECORD_SIZE(TexturePoolWords, 64);
VDK_RECORD_OFFSET(TexturePoolWords, shared_pack_loaded, 40);
inline constexpr vdk::GuestPtr<TexturePoolWords> kTexturePoolWords{placed::kTexturePoolWords.first};
static_assert(sizeof(TexturePoolWords) <= placed::kTexturePoolWords.size);

// ---- Texture packs -----------------------------------------------------------------------------

// A pack's data file holds each texture's base data, then its mip data, padded to 4096 bytes; the
// descriptor file a count, then one record per texture, in the allocation list's order.
inline constexpr uint32_t kPackBlockAlignment = 4096;
inline constexpr uint32_t kPackNameBytes = 260;
struct TexturePackRecord {
  vdk::be_u32 base_size;
  vdk::be_u32 base_offset;          // in the data file
  vdk::be_u32 mip_size;             // 0: none
  vdk::be_u32 mip_offset;           // base_offset + base_size
  vdk::be_u8 name[kPackNameBytes];  // zero-terminated, zero-filled
};
VDK_RECORD_SIZE(TexturePackRecord, 276);
VDK_RECORD_OFFSET(TexturePackRecord, name, 16);

// The pack files' suffixes: the data file's, and the descriptor's that replaces it (4 characters
// each, ending the name).
inline constexpr char kPackDataSuffix[] = ".tpd";
inline constexpr char kPackDescriptorSuffix[] = ".tpi";
inline constexpr uint32_t kPackSuffixLength = 4;
static_assert(sizeof(kPackDataSuffix) == kPackSuffixLength + 1);
static_assert(sizeof(kPackDescriptorSuffix) == kPackSuffixLength + 1);

// The texture records' format code a pack binds as DXT1 (any other as DXT5).
inline constexpr uint32_t kPackFormatDxt1Code = 888;

// ---- Kept texture names ------------------------------------------------------------------------

// Names of the textures that releasing their channel must not release (taken out of the
// allocation list by DetachKeptTextures).
inline constexpr uint32_t kKeptNameSlots = 50;
inline constexpr uint32_t kKeptNameBytes = 255;
struct KeptTextureNames {
  vdk::be_u8 names[kKeptNameSlots][kKeptNameBytes];  // each zero-terminated
  vdk::Pad<2> unused_12750;
  vdk::be_u32 count;  // slots in use
};
VDK_RECORD_SIZE(KeptTextureNames, 12756);
VDK_RECORD_OFFSET(KeptTextureNames, count, 12752);
inline constexpr vdk::GuestPtr<KeptTextureNames> kKeptTextureNames{placed::kKeptTextureNames.first};
static_assert(sizeof(KeptTextureNames) <= placed::kKeptTextureNames.size);

// ---- Pixel rescaling ---------------------------------------------------------------------------

// Rescale tables have room for this many entries: larger extents are refused.
inline constexpr int32_t kRescaleTableEntries = 2048;

// The row and column tables of the 5-6-5 to 32-bit rescale, indexed by absolute destination row
// and column, and the six parameters they were built for.
struct RescaleTableCache {
  vdk::be_s32 rows[kRescaleTableEntries];     // source row x source width
  vdk::be_s32 columns[kRescaleTableEntries];  // source column
  vdk::be_s32 source_width;
  vdk::be_s32 source_height;
  vdk::be_s32 x0, y0, x1, y1;
};
VDK_RECORD_SIZE(RescaleTableCache, 2 * 2048 * 4 + 24);
inline constexpr vdk::GuestPtr<RescaleTableCache> kRescaleTableCache{
    placed::kRescaleTableCache.first};
static_assert(sizeof(RescaleTableCache) <= placed::kRescaleTableCache.size);

}  // namespace tavo::render::geometry
