// The slots of the relocatable data modules: which loaded module holds an address, a slot's
// address of an offset, the checksum of the last module data, and the block callbacks the slot
// loader hands to the module loader. An empty slot (base 0) holds nothing.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>

#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_internal.h"
#include "engine/helpers/helpers_records.h"
#include "engine/memory/memory_api.h"

namespace tavo::engine::helpers {

// Scans upward from slot 0 and stops at the first hit, so the lowest slot wins if ranges overlap.
// Test found before using the rest: a miss returns zeros, and slot 0 with offset 0 is also a valid
// hit.
LoadedBlock FindLoadedBlock(uint32_t address) {
  for (uint32_t slot = 0; slot < kModuleSlots; ++slot) {
    const uint32_t base = kModuleBaseTable[static_cast<int32_t>(slot)];
    if (base == 0) continue;
    const uint32_t end = kModuleEndTable[static_cast<int32_t>(slot)];
    // The end is exclusive. With base 0x1000 and end 0x1800, address 0x17FF gives offset 0x7FF,
    // while 0x1800 goes on to the next slot.
    if (base <= address && address < end) return {true, slot, address - base, end};
  }
  return {false, 0, 0, 0};
}

uint32_t FindModuleByAddress(uint32_t address, vdk::GuestPtr<vdk::be_u32> slot,
                             vdk::GuestPtr<vdk::be_u32> offset) {
  vdk::guest::Enter(kFindModuleByAddress);
  const LoadedBlock block = FindLoadedBlock(address);
  if (!block.found) return 0;
  *slot = block.slot;
  *offset = block.offset;
  return 1;
}
VDK_GUEST_FUNCTION(kFindModuleByAddress, FindModuleByAddress);

uint32_t GetModuleAddress(uint32_t slot, uint32_t offset) {
  vdk::guest::Enter(kGetModuleAddress);
  // The range test comes first so that a slot past the table is never used as an index; it counts
  // as base 0 and traps like an empty slot.
  const uint32_t base = slot < kModuleSlots ? kModuleBaseTable[static_cast<int32_t>(slot)].get() : 0;
  if (base == 0) vdk::guest::Trap(vdk::trap::kDebugBreak);
  // The offset is not compared with the slot's end, so keeping it inside the module is up to the
  // caller.
  return base + offset;
}
VDK_GUEST_FUNCTION(kGetModuleAddress, GetModuleAddress);

uint32_t GetModuleChecksum() {
  vdk::guest::Enter(kGetModuleChecksum);
  return *kModuleChecksum;
}
VDK_GUEST_FUNCTION(kGetModuleChecksum, GetModuleChecksum);

// Adds big-endian words modulo 2^32 and replaces the stored checksum, which GetModuleChecksum then
// returns. Length 0 stores 0.
void ComputeModuleChecksum(uint32_t buffer, uint32_t length) {
  vdk::guest::Enter(kComputeModuleChecksum);
  uint32_t sum = 0;
  const uint32_t words = length / 4;
  for (uint32_t i = 0; i < words; ++i)
    sum += vdk::guest::At<vdk::be_u32>(buffer + 4 * i);
  // The tail that fills no word is added byte by byte. For length 10, words is 2 and covers bytes
  // 0 to 7; bytes 8 and 9 are each added as a value from 0 to 255.
  for (uint32_t i = 4 * words; i < length; ++i)
    sum += vdk::guest::At<vdk::be_u8>(buffer + i);
  *kModuleChecksum = sum;
}
VDK_GUEST_FUNCTION(kComputeModuleChecksum, ComputeModuleChecksum);

// LoadModuleSlot passes this function's guest address to the loader, so its signature must stay
// that of a callback taking a size and returning a block.
uint32_t AllocModuleBlock(uint32_t size) {
  vdk::guest::Enter(kAllocModuleBlock);
  return memory::kEngineAlloc(size, 0);
}
VDK_GUEST_FUNCTION(kAllocModuleBlock, AllocModuleBlock);

void FreeModuleBlock(uint32_t block) {
  vdk::guest::Enter(kFreeModuleBlock);
  // The engine's free takes the address of a word holding the block, not the block itself, so the
  // argument is first put in guest stack memory. Only this copy is exposed; the caller's own
  // pointer stays as it was.
  vdk::guest::StackLocal<vdk::be_u32> copy;
  *copy = block;
  memory::kEngineFree(copy.ptr(), 0);
}
VDK_GUEST_FUNCTION(kFreeModuleBlock, FreeModuleBlock);

uint32_t LoadModuleSlot(uint32_t name, uint32_t slot) {
  vdk::guest::Enter(kLoadModuleSlot);
  // The channel has to be selected before the loader runs, because the loader is what calls back
  // for blocks.
  memory::kSelectChannel8();
  return LoadDataModule(name, slot, kAllocModuleBlock.kAddress);
}
VDK_GUEST_FUNCTION(kLoadModuleSlot, LoadModuleSlot);

void UnloadModuleSlot(uint32_t slot) {
  vdk::guest::Enter(kUnloadModuleSlot);
  // Same channel selection as in LoadModuleSlot, made before any block is freed through
  // FreeModuleBlock.
  memory::kSelectChannel8();
  UnloadDataModule(slot, kFreeModuleBlock.kAddress);
}
VDK_GUEST_FUNCTION(kUnloadModuleSlot, UnloadModuleSlot);

}  // namespace tavo::engine::helpers
