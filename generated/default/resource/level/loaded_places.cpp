// The loaded blocks at the places of the level data: read from the block slots' base and end
// tables and the engine heap's pool records, the records that loading and release keep.
#include <cstdint>

#include "engine/helpers/helpers_api.h"
#include "engine/memory/memory_api.h"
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

// The level memory channel's pool when it lies in its place and holds the address.
LoadedPlacedBlock ChannelPool(uint32_t channel, const placement::Place& place, uint32_t address) {
  const uint8_t heap = *engine::memory::kEngineModule;
  const vdk::GuestPtr<engine::memory::PoolRecord> records = engine::memory::HeapRecords(heap);
  if (!records || channel >= engine::memory::HeapPoolCount(heap)) return {};
  const engine::memory::PoolRecord& pool = records[static_cast<int32_t>(channel)];
  const uint32_t start = pool.start;
  const uint32_t last = pool.last;
  if (start == engine::memory::kUnusedPool || last < start) return {};
  if (last - start == 0xFFFFFFFFu || !place.Holds(start, last - start + 1)) return {};
  if (address < start || address > last) return {};
  return {start, last - start + 1};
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
    if (place.capacity != 0 && place.Holds(address, 1)) return ChannelPool(channel, place, address);
  }
  return {};
}

}  // namespace tavo::resource::level
