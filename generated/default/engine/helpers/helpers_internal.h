// The engine helper routines' functions that their own files call directly.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::helpers {

// Vertex light sets (vertex_light_sets.cpp).
uint32_t CreateVertexLightSet(int16_t level_count);
void AllocLevelColourArray(uint32_t set, int16_t level, int16_t vertex_count);
void AllocLevelIntensityArray(uint32_t set, int16_t level, int16_t vertex_count);
uint32_t GetTableEntryShort(uint32_t set, int16_t level);
uint32_t GetLevelColourArray(uint32_t set, int16_t level);
uint32_t GetTableEntryWord(uint32_t set, int16_t level);

// Vertex colour conversions (vertex_colours.cpp).
// size bytes from address lie in one host range (no wrap, not across the physical view's start),
// so that a loop may run over host memory.
bool InOneView(uint32_t address, uint64_t size);
void UnpackVertexColours(uint32_t buffer, uint32_t colours, uint32_t count);
void PackVertexColours(uint32_t colours, uint32_t buffer, uint32_t count);
void ToneLimitVertexColours(uint32_t buffer, uint32_t intensities, int16_t count);

// Data modules (data_module_slots.cpp, data_module_loader.cpp).
inline constexpr vdk::guest::Entry<0x827CD998, uint32_t(uint32_t size)> kAllocModuleBlock;
inline constexpr vdk::guest::Entry<0x827CD9A0, void(uint32_t block)> kFreeModuleBlock;
// 0 with *out a new C-runtime block of the size's bytes read from the handle; 1 when the size is
// -1, the block could not be had or fewer bytes came (nothing kept). The handle stays open.
inline constexpr vdk::guest::Entry<0x827CD9D0,
                                   uint32_t(uint32_t path, vdk::GuestPtr<vdk::be_s32> handle,
                                            uint32_t size, vdk::GuestPtr<vdk::be_u32> out)>
    kReadWholeFile;
inline constexpr vdk::guest::Entry<0x827CD8A8, void(uint32_t buffer, uint32_t length)>
    kComputeModuleChecksum;
void FreeModuleBlock(uint32_t block);
void ComputeModuleChecksum(uint32_t buffer, uint32_t length);
uint32_t ReadWholeFile(uint32_t path, vdk::GuestPtr<vdk::be_s32> handle, uint32_t size,
                       vdk::GuestPtr<vdk::be_u32> out);
uint32_t LoadDataModule(uint32_t name, uint32_t slot, uint32_t alloc);
// Puts back the words of other blocks that the slot's links changed, as its undo log holds them
// (while the loading-frame byte is set, for slots other than 0 and 4, only words that still point
// into the slot's block); the log itself stays.
void PutBackSlotLinks(uint32_t slot);
void UnloadDataModule(uint32_t slot, uint32_t free);

}  // namespace tavo::engine::helpers
