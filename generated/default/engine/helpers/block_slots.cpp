// Whole data files in block slots: a file read whole into one block of the guest heap and
// recorded under its slot in the module tables, and the slot's release. A slot of the level
// data's placement table gets its block exactly at its place (the file's own addresses need it
// there); any other slot gets its block wherever the heap puts it.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/unbuffered_io.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/logging.h>

#include "engine/game/game_api.h"
#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_internal.h"
#include "engine/helpers/helpers_records.h"
#include "resource/level/placement_api.h"

namespace tavo::engine::helpers {

namespace {

namespace placement = resource::level::placement;

vdk::LogCategoryId BlockSlotsLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("helpers");
  return id;
}

// A block for length bytes for the slot: at its place when it has one, else anywhere.
uint32_t TakeBlock(vdk::heap::GuestHeap& heap, uint32_t slot, uint32_t length) {
  const placement::Place place = placement::SlotPlace(slot);
  if (place.capacity == 0) return heap.Allocate(length);
  if (length > placement::MaxBytes(place)) {
    VDK_LOG_ERROR(BlockSlotsLog(),
                  "block slot {}: a file of {} bytes does not fit its place {:08X} of {} bytes",
                  slot, length, place.base, placement::MaxBytes(place));
    return 0;
  }
  const uint32_t block = heap.AllocateAt(place.base, length);
  if (block == 0) {
    VDK_LOG_ERROR(BlockSlotsLog(), "block slot {}: its place {:08X} is taken", slot, place.base);
  }
  return block;
}

bool ReadExactly(int32_t handle, uint32_t to, uint32_t count) {
  return vdk::files::Read(handle, to, count) == static_cast<int32_t>(count);
}

}  // namespace

uint32_t LoadFileToBlockSlot(uint32_t path, uint32_t slot) {
  vdk::guest::Enter<"LoadFileToBlockSlot">();
  vdk::heap::GuestHeap* const heap = vdk::heap::ProcessHeap();
  if (slot >= kModuleSlots || heap == nullptr) return 0;
  game::kEnterLoadLock();
  const int32_t handle = vdk::files::Open(path, vdk::files::kOpenBinary);
  if (handle < 0) {
    game::kLeaveLoadLock();
    VDK_LOG_DEBUG(BlockSlotsLog(), "block slot {}: no file {}", slot,
                  vdk::guest::ReadString(path, 512));
    return 0;
  }
  const int32_t length = FileLength(handle);
  uint32_t block = 0;
  if (length >= 0) {
    // The slot's block from before goes first: its place is the one the new file takes.
    ReleaseBlockSlot(slot);
    block = TakeBlock(*heap, slot, static_cast<uint32_t>(length));
    if (block != 0 && !ReadExactly(handle, block, static_cast<uint32_t>(length))) {
      VDK_LOG_ERROR(BlockSlotsLog(), "block slot {}: {} could not be read whole", slot,
                    vdk::guest::ReadString(path, 512));
      heap->Free(block);
      block = 0;
    }
  }
  vdk::files::Close(handle);
  game::kLeaveLoadLock();
  if (block == 0) return 0;
  kModuleBaseTable[static_cast<int32_t>(slot)] = block;
  kModuleEndTable[static_cast<int32_t>(slot)] = block + static_cast<uint32_t>(length);
  const vdk::GuestPtr<ModuleUndoSlot> undo = kModuleUndoTable + static_cast<int32_t>(slot);
  undo->log = 0;
  undo->count = 0;
  return block;
}

void ReleaseBlockSlot(uint32_t slot) {
  vdk::guest::Enter<"ReleaseBlockSlot">();
  if (slot >= kModuleSlots) return;
  const uint32_t base = kModuleBaseTable[static_cast<int32_t>(slot)];
  const vdk::GuestPtr<ModuleUndoSlot> undo = kModuleUndoTable + static_cast<int32_t>(slot);
  PutBackSlotLinks(slot);
  // A whole file's block is the guest heap's; a module's block and every undo log are the
  // engine's.
  vdk::heap::GuestHeap* const heap = vdk::heap::ProcessHeap();
  if (base != 0) {
    if (heap != nullptr && heap->IsLive(base)) {
      heap->Free(base);
    } else {
      FreeModuleBlock(base);
    }
  }
  if (undo->log != 0) FreeModuleBlock(undo->log);
  kModuleBaseTable[static_cast<int32_t>(slot)] = 0;
  kModuleEndTable[static_cast<int32_t>(slot)] = 0;
  undo->log = 0;
  undo->count = 0;
}

}  // namespace tavo::engine::helpers
