// What the level loader's fuzz targets share: a heap large enough for the level data's places,
// the level's memory channels held as checking-heap blocks at their places (so that what a file
// writes through its addresses lands in blocks the heap watches), the image's stream type sizes,
// and a loaded file planted as a block at its slot's place.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "resource/level/placement_api.h"

namespace tavo::fuzz {

class LevelLoaderFuzzWorld {
 public:
  LevelLoaderFuzzWorld() : guest_(48) {
    namespace placement = resource::level::placement;
    for (uint32_t channel = 2; channel < 8; ++channel) {
      const placement::Place place = placement::ChannelPlace(channel);
      const uint32_t block = vdk::heap::ProcessHeap()->AllocateAt(place.base, placement::MaxBytes(place));
      FuzzCheck(block == place.base, "a channel's place");
      for (uint32_t k = 0; k < placement::MaxBytes(place); k += 4) vdk::guest::At<vdk::be_u32>(block + k) = 0;
    }
    // Element sizes of the stream types the loaders read.
    const std::pair<uint32_t, uint16_t> sizes[] = {
        {80, 12}, {106, 12}, {107, 12}, {111, 1}, {185, 20}, {192, 16}, {195, 12}, {200, 8},
        {208, 8}, {210, 12}, {212, 12}, {215, 8}, {218, 8},  {226, 84}, {229, 8}, {230, 4},
        {241, 4}};
    for (const auto& [type, size] : sizes) vdk::guest::At<vdk::be_u16>(0x8283E110 + 2 * type) = size;
  }

  // The input as the file of the slot, at the start of the slot's place (one block for the
  // whole place, taken once: a freed block stays in the checking heap's quarantine); 0 when it
  // does not fit.
  uint32_t Plant(uint32_t slot, const uint8_t* data, size_t size) {
    namespace placement = resource::level::placement;
    const placement::Place place = placement::SlotPlace(slot);
    if (size == 0 || size > placement::MaxBytes(place)) return 0;
    uint32_t& block = slot_blocks_[slot];
    if (block == 0) {
      block = vdk::heap::ProcessHeap()->AllocateAt(place.base, placement::MaxBytes(place));
      FuzzCheck(block == place.base, "a slot's place");
    }
    for (size_t i = 0; i < size; ++i) vdk::guest::At<vdk::be_u8>(block + static_cast<uint32_t>(i)) = data[i];
    vdk::guest::At<vdk::be_u32>(0x82C5FE80 + 4 * slot) = block;
    vdk::guest::At<vdk::be_u32>(0x82C60280 + 4 * slot) = block + static_cast<uint32_t>(size);
    return block;
  }
  void Release(uint32_t slot) {
    vdk::guest::At<vdk::be_u32>(0x82C5FE80 + 4 * slot) = 0;
    vdk::guest::At<vdk::be_u32>(0x82C60280 + 4 * slot) = 0;
    HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
  }

 private:
  GuestFuzzWorld guest_;
  uint32_t slot_blocks_[resource::level::placement::kDataKindSlots] = {};
};

}  // namespace tavo::fuzz
