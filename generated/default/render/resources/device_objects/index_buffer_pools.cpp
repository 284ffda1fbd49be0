// The index-buffer pools: a header pool in ordinary memory and a data pool in physical memory,
// each in four regions with a bump pointer of their own, and the index buffers made from them.
#include <vdk/guest/guest.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/texture_headers.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/console_memory.h>

#include "render/core/device/vertex_pool_records.h"
#include "render/resources/device_objects_api.h"
#include "resource/image/image_records.h"

namespace tavo::render::resources {

namespace {

// The game's own buffer pools follow the vertex pools' switch.
inline constexpr auto kOwnBufferPoolsFlag = core::kVertexPoolsEnabled;

// Read-write protection of the physical block.
inline constexpr uint32_t kPageReadWrite = 0x04;

inline constexpr uint32_t kIndexHeaderBytes = 32;

// One pool's words and constant table.
struct Pool {
  // A reference into guest state, so storing through even a const Pool sets the pool's own base;
  // zero there means the pool does not exist.
  vdk::be_u32& base;
  vdk::be_u32* cursors;
  const uint32_t* sizes;
};

Pool HeaderPool() {
  IndexBufferPoolState& pools = *kIndexBufferPoolState;
  return {pools.header_base, pools.header_cursors, kIndexHeaderRegionSizes};
}

Pool DataPool() {
  IndexBufferPoolState& pools = *kIndexBufferPoolState;
  return {pools.data_base, pools.data_cursors, kIndexDataRegionSizes};
}

// Starts are summed from the table, each earlier size cut down to a multiple of 4: sizes of 10 and
// 20 put region 2 at base + 8 + 20. A region past the last gives the end of the last one. The base
// is not tested here, so an absent pool gives a bare offset.
uint32_t RegionStart(const Pool& pool, uint32_t region) {
  uint32_t start = pool.base;
  for (uint32_t r = 0; r < region && r < kIndexPoolRegions; ++r) start += pool.sizes[r] & ~3u;
  return start;
}

void SetRegionStarts(const Pool& pool) {
  for (uint32_t r = 0; r < kIndexPoolRegions; ++r) pool.cursors[r] = RegionStart(pool, r);
}

// A pool that was never set up (switch off, or its allocation failed) hands out nothing.
uint32_t Alloc(const Pool& pool, uint32_t size, uint32_t region) {
  if (pool.base == 0 || region >= kIndexPoolRegions) return 0;
  const uint32_t next = pool.cursors[region];
  const uint32_t end = RegionStart(pool, region) + pool.sizes[region];
  // A region size that is not a multiple of 4 can leave the cursor up to 3 bytes past the end, so
  // the difference is taken only when it cannot wrap.
  const uint32_t free = next < end ? end - next : 0;
  if (size >= free) return 0;  // at least one byte of the region stays free
  // The step is the next multiple of 4 strictly above size: 3 bytes take 4, 4 take 8, and 0 still
  // takes 4, so two allocations between resets never share an address.
  pool.cursors[region] = next + ((size + 4) & ~3u);
  return next;
}

// Only the cursor moves back. Memory already handed out from the region is not tracked, and the
// next allocation overlaps it, so its users must be done with it first.
void Reset(const Pool& pool, uint32_t region) {
  if (region >= kIndexPoolRegions) return;
  pool.cursors[region] = RegionStart(pool, region);
}

uint32_t Usage(const Pool& pool, uint32_t region) {
  if (pool.base == 0 || region >= kIndexPoolRegions || pool.sizes[region] == 0) return 0;
  const uint32_t used = pool.cursors[region] - RegionStart(pool, region);
  // Whole percent, rounded down: 100 bytes used of 300 give 33.
  return used * 100 / pool.sizes[region];
}

// The whole data region through one transfer: 1 only when the file opened and every byte of the
// region was written or read.
template <typename Transfer>
uint32_t TransferDataRegion(uint32_t path, uint32_t region, uint32_t mode, Transfer transfer) {
  const Pool pool = DataPool();
  if (pool.base == 0 || region >= kIndexPoolRegions) return 0;
  const uint32_t stream = vdk::files::Fopen(path, mode);
  if (stream == 0) return 0;
  // The region goes as one item of its full size, so a short transfer counts as 0 items. Only the
  // bytes move: the cursor is neither saved nor restored.
  const uint32_t items =
      transfer(RegionStart(pool, region), kIndexDataRegionSizes[region], 1u, stream);
  vdk::files::Fclose(stream);
  return items == 1 ? 1 : 0;
}

}  // namespace

// Each pool is tested by its own base, so a repeated call leaves a working pool and its cursors
// alone and tries again only for one that is missing.
void InitIndexBufferPools() {
  vdk::guest::Enter<"InitIndexBufferPools">();
  if (*kOwnBufferPoolsFlag == 0) return;
  const Pool header = HeaderPool();
  if (header.base == 0) {
    header.base = vdk::crt::Malloc(kIndexHeaderPoolBytes);
    if (header.base != 0) SetRegionStarts(header);
  }
  const Pool data = DataPool();
  if (data.base == 0) {
    data.base = vdk::crt::XPhysicalAlloc(kIndexDataPoolBytes, 0xFFFFFFFF, 4, kPageReadWrite);
    if (data.base != 0) SetRegionStarts(data);
  }
}

uint32_t IndexDataRegionStart(uint32_t region) {
  vdk::guest::Enter<"IndexDataRegionStart">();
  return RegionStart(DataPool(), region);
}

uint32_t IndexHeaderRegionStart(uint32_t region) {
  vdk::guest::Enter<"IndexHeaderRegionStart">();
  return RegionStart(HeaderPool(), region);
}

uint32_t AllocIndexData(uint32_t size, uint32_t region) {
  vdk::guest::Enter<"AllocIndexData">();
  return Alloc(DataPool(), size, region);
}

uint32_t AllocIndexHeader(uint32_t size, uint32_t region) {
  vdk::guest::Enter<"AllocIndexHeader">();
  return Alloc(HeaderPool(), size, region);
}

void ResetIndexDataRegion(uint32_t region) {
  vdk::guest::Enter<"ResetIndexDataRegion">();
  Reset(DataPool(), region);
}

void ResetIndexHeaderRegion(uint32_t region) {
  vdk::guest::Enter<"ResetIndexHeaderRegion">();
  Reset(HeaderPool(), region);
}

// Header and data go back together because CreateIndexBuffer takes both from the same region
// number; resetting the data alone would leave live headers pointing at reused memory.
void ResetIndexBufferRegion(uint32_t region) {
  vdk::guest::Enter<"ResetIndexBufferRegion">();
  if (*kOwnBufferPoolsFlag == 0) return;
  ResetIndexHeaderRegion(region);
  ResetIndexDataRegion(region);
}

uint32_t IndexDataRegionUsage(uint32_t region) {
  vdk::guest::Enter<"IndexDataRegionUsage">();
  return Usage(DataPool(), region);
}

uint32_t IndexHeaderRegionUsage(uint32_t region) {
  vdk::guest::Enter<"IndexHeaderRegionUsage">();
  return Usage(HeaderPool(), region);
}

// Returns 0 on success, -1 when a pool has no room, and the out-of-memory status when the device
// makes no buffer. The region matters only with the pools on.
int32_t CreateIndexBuffer(uint32_t /*device*/, uint32_t length, vdk::GuestPtr<vdk::be_u32> out,
                          uint32_t region) {
  vdk::guest::Enter<"CreateIndexBuffer">();
  if (*kOwnBufferPoolsFlag != 0) {
    // The 32 bytes asked for move the header cursor by 36, by the rounding in Alloc.
    const uint32_t header = AllocIndexHeader(kIndexHeaderBytes, region);
    *out = header;
    if (header == 0) return -1;
    vdk::graphics::SetIndexBufferHeader(length, 0, vdk::graphics::index_format::k16Bit, 0, 0,
                                        header);
    const uint32_t data = AllocIndexData(length, region);
    if (data == 0) return -1;
    // The header was filled before the data had a place; this applies the data's address to it, so
    // the order has to stay.
    vdk::graphics::OffsetResourceAddress(header, data);
    return 0;
  }
  const uint32_t buffer =
      vdk::graphics::CreateIndexBuffer(length, 0, vdk::graphics::index_format::k16Bit, 0);
  *out = buffer;
  return buffer != 0 ? 0 : static_cast<int32_t>(vdk::graphics::status::kOutOfMemory);
}

uint32_t SaveIndexDataRegion(uint32_t path, uint32_t region) {
  vdk::guest::Enter<"SaveIndexDataRegion">();
  return TransferDataRegion(path, region, resource::image::kWriteModeString, vdk::files::Fwrite);
}

uint32_t LoadIndexDataRegion(uint32_t path, uint32_t region) {
  vdk::guest::Enter<"LoadIndexDataRegion">();
  return TransferDataRegion(path, region, resource::image::kReadModeString, vdk::files::Fread);
}

}  // namespace tavo::render::resources
