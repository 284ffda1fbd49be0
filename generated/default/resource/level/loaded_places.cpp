// The loaded blocks at the places of the level data: read from the block slots' base and end
// tables and the engine heap's pool records and chunks, the records that loading, allocation and
// release keep.
#include <cstdint>

#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_records.h"
#include "engine/memory/memory_api.h"
#include "engine/memory/pool_blocks_api.h"
#include "resource/level/loaded_places_api.h"
#include "resource/level/placement_api.h"

namespace tavo::resource::level {

namespace {

// The block slot's block when it lies in its place and holds the address.
LoadedPlacedBlock SlotBlock(uint32_t slot, const placement::Place& place, uint32_t address) {
  const uint32_t base = engine::helpers::kModuleBaseTable[static_cast<int32_t>(slot)];
  const uint32_t end = engine::helpers::kModuleEndTable[static_cast<int32_t>(slot)];
  if (base == 0 || end <= base || !place.Holds(base, end - base)) return {};
  if (address < base || address >= end) return {};
  return {base, end - base};
}

// The allocated block of the level memory channel's pool that holds the address, the pool lying
// in its place: never the allocator's own records (the pool's header, a chunk's size word, a free
// chunk), which the data's users (the script interpreter's span cache) must not write.
LoadedPlacedBlock ChannelBlock(uint32_t channel, const placement::Place& place, uint32_t address) {
  const engine::memory::AllocatedBlock block = engine::memory::FindAllocatedBlock(
      *engine::memory::kEngineModule, static_cast<uint8_t>(channel), address, place.base,
      place.end() - 1);
  if (!block.found()) return {};
  return {block.base, block.size};
}

}  // namespace

LoadedPlacedBlock FindLoadedPlacedBlock(uint32_t address) {
  if (!placement::kSpan.Holds(address, 1)) return {};
  for (uint32_t slot = 0; slot < placement::kDataKindSlots; ++slot) {
    const placement::Place place = placement::SlotPlace(slot);
    if (place.Holds(address, 1)) return SlotBlock(slot, place, address);
  }
  const uint32_t sectors = placement::kSectorCount * placement::kSectorCapacity;
  if (address >= placement::kFirstSectorBase && address - placement::kFirstSectorBase < sectors) {
    const uint32_t slot = placement::kFirstSectorSlot +
                          (address - placement::kFirstSectorBase) / placement::kSectorCapacity;
    return SlotBlock(slot, placement::SlotPlace(slot), address);
  }
  for (uint32_t channel = 0; channel < placement::kChannelCount; ++channel) {
    const placement::Place place = placement::ChannelPlace(channel);
    if (place.capacity != 0 && place.Holds(address, 1)) return ChannelBlock(channel, place, address);
  }
  return {};
}

}  // namespace tavo::resource::level
