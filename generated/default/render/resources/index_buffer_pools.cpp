// The index-buffer pools' set-up: a header pool in ordinary memory and a data pool in physical
// memory, each in four regions with a bump pointer of their own.
#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/console_memory.h>

#include "render/core/vertex_pool_records.h"
#include "render/resources/device_objects_api.h"

namespace tavo::render::resources {

namespace {

// The game's own buffer pools follow the vertex pools' switch.
inline constexpr auto kOwnBufferPoolsFlag = core::kVertexPoolsEnabled;

// Read-write protection of the physical block.
inline constexpr uint32_t kPageReadWrite = 0x04;

void SetRegionStarts(uint32_t base, const uint32_t* sizes, vdk::be_u32* cursors) {
  uint32_t start = base;
  for (uint32_t r = 0; r < kIndexPoolRegions; ++r) {
    cursors[r] = start;
    start += sizes[r] & ~3u;
  }
}

}  // namespace

void InitIndexBufferPools() {
  vdk::guest::Enter<"InitIndexBufferPools">();
  if (*kOwnBufferPoolsFlag == 0) return;
  IndexBufferPoolState& pools = *kIndexBufferPoolState;
  if (pools.header_base == 0) {
    pools.header_base = vdk::crt::Malloc(kIndexHeaderPoolBytes);
    if (pools.header_base != 0)
      SetRegionStarts(pools.header_base, kIndexHeaderRegionSizes, pools.header_cursors);
  }
  if (pools.data_base == 0) {
    pools.data_base = vdk::crt::XPhysicalAlloc(kIndexDataPoolBytes, 0xFFFFFFFF, 4, kPageReadWrite);
    if (pools.data_base != 0)
      SetRegionStarts(pools.data_base, kIndexDataRegionSizes, pools.data_cursors);
  }
}

}  // namespace tavo::render::resources
