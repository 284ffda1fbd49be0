// The console image's fixed layout, its description handed to the runtime, and the mapping table.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/ppc/context.h>

namespace vdk {

namespace image {
inline constexpr uint32_t kImageBase = 0x82000000;
inline constexpr uint32_t kImageSize = 0x00CE0000;
inline constexpr uint32_t kCodeBase = 0x820E0000;
inline constexpr uint32_t kCodeSize = 0x007425E4;
// The function table serves targets up to this distance above the code base (64 KB past the code).
inline constexpr uint32_t kIndirectRange = 0x007525E3;
inline constexpr uint32_t kFunctionTableBase = kImageBase + kImageSize;
// 8-byte host pointer for every 4-byte slot of the served range.
inline constexpr uint32_t kFunctionTableSize = ((kIndirectRange & ~3u) / 4 + 1) * 8;
inline constexpr uint32_t kEntryRoutine = 0x820E13F8;
inline constexpr uint32_t kImportThunkFirst = 0x8280AF4C;
inline constexpr uint32_t kImportThunkCount = 349;
inline constexpr uint32_t kImportThunkStride = 16;
}  // namespace image

// One entry of the mapping table: a guest address (in an 8-byte field) and its host function.
// The table is sorted by address and ends with an entry whose two fields are zero.
struct PPCFuncMapping {
  uint64_t guest;
  GuestFunction host;
};
static_assert(sizeof(PPCFuncMapping) == 16);

// The image description the game hands to the runtime's set-up.
struct PPCImageInfo {
  uint32_t code_base;
  uint32_t code_size;
  uint32_t image_base;
  uint32_t image_size;
  const PPCFuncMapping* func_mappings;
  uint8_t init_crt_heap;  // 1 asks the runtime to initialise the guest C-runtime heap
  uint8_t padding[7];
  void (*on_startup)(void* kernel_state);  // optional, called after set-up
  uint64_t reserved;
};
static_assert(sizeof(PPCImageInfo) == 48);
static_assert(offsetof(PPCImageInfo, func_mappings) == 16);
static_assert(offsetof(PPCImageInfo, init_crt_heap) == 24);
static_assert(offsetof(PPCImageInfo, on_startup) == 32);

}  // namespace vdk
