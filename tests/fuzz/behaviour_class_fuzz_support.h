// What the behaviour class fuzz targets share: guest words by address, the input read as bytes,
// words and floats, the classes' method tables as the image holds them (one copy with the class
// tests), the behaviour table and the per-kind singleton words cleared between inputs, the sine
// table the classes read through its pointer word, the frame words and argument addresses the
// targets plant, and the walks over the effect heap's live objects that their stand-ins check
// addresses against. A target's head: `namespace support = tavo::fuzz::behaviour_classes;
// using namespace support;`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <vdk/guest/guest.h>

#include "../game/effects_behaviours_method_tables.h"
#include "effects/behaviours/behaviours_records.h"
#include "effect_kind_fuzz_support.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/heap/heap_internal.h"
#include "fuzz_target.h"

namespace tavo::fuzz::behaviour_classes {

namespace fx = tavo::effects::behaviours;
namespace heap = tavo::effects::classes;
using tavo::fuzz::FuzzCheck;

using effect_kinds::Input;
using effect_kinds::Put32;
using effect_kinds::PutFloat;
inline uint32_t U32(uint32_t address) {
  return effect_kinds::Get32(address);
}

inline constexpr uint32_t kBehaviourTable = 0x8288B4D8;  // 2048 handle words
inline constexpr uint32_t kBehaviourTableSize = 2048;
// The last-created handle word (0x8288D5B4), then the per-kind singleton words up to the segment
// chain's.
inline constexpr uint32_t kFirstSingletonWord = 0x8288D5B4;
inline constexpr uint32_t kLastSingletonWord = 0x8288D664;
inline constexpr uint32_t kSineTablePointer = 0x82837E90;
inline constexpr uint32_t kSineTableSize = 512;
// The frame counter and the frame step the classes read.
inline constexpr uint32_t kFrameCounter = 0x82C06284;
inline constexpr uint32_t kFrameDelta = 0x8288B414;
// A spawn's position and second vector, outside the effect heap.
inline constexpr uint32_t kPosition = 0x82420000;
inline constexpr uint32_t kSecond = 0x82420010;

// Plants the method tables at the given addresses with the words the image holds.
inline void PlantClassMethodTables(std::initializer_list<uint32_t> tables) {
  for (const uint32_t table : tables) {
    const tavo::test::ClassMethodTable* t = tavo::test::FindClassMethodTable(table);
    if (t == nullptr) continue;
    for (uint32_t slot = 0; slot < 5; ++slot)
      vdk::guest::At<vdk::be_u32>(table + 4 * slot) = t->methods[slot];
  }
}

// Every handle word of the behaviour table cleared.
inline void ClearBehaviourTable() {
  for (uint32_t i = 0; i < kBehaviourTableSize; ++i)
    vdk::guest::At<vdk::be_u32>(kBehaviourTable + 4 * i) = 0;
}
// Every word from the last-created handle word to the segment chain's singleton word cleared: the
// per-kind singleton words, and between them the behaviour count, the reuse words, the reap block
// and the combo window's globals.
inline void ClearSingletonWords() {
  for (uint32_t w = kFirstSingletonWord; w <= kLastSingletonWord; w += 4)
    vdk::guest::At<vdk::be_u32>(w) = 0;
}

// The sine table at table, entry k = entry(k), and the pointer word naming it.
template <class Entry>
void PlantSineTable(uint32_t table, Entry&& entry) {
  for (uint32_t k = 0; k < kSineTableSize; ++k)
    vdk::guest::At<vdk::be_f32>(table + 4 * k) = static_cast<float>(entry(k));
  vdk::guest::At<vdk::be_u32>(kSineTablePointer) = table;
}

// The handles of the effect heap's live objects, in block order.
inline std::vector<uint32_t> LiveHandles() {
  std::vector<uint32_t> out;
  const uint32_t count = std::min<uint32_t>(*heap::kEffectBlockCount, heap::kEffectBlockCapacity);
  for (uint32_t i = 0; i < count; ++i)
    out.push_back(heap::kEffectBlockEntries[i].handle);
  return out;
}
// Whether address is the data start of a live heap object.
inline bool IsLiveObject(uint32_t address) {
  const uint32_t count = std::min<uint32_t>(*heap::kEffectBlockCount, heap::kEffectBlockCapacity);
  for (uint32_t i = 0; i < count; ++i) {
    if (heap::kEffectBlockEntries[i].block + heap::kEffectBlockHeaderSize == address) return true;
  }
  return false;
}
// Whether the bytes bytes at address lie inside one live heap object.
inline bool InsideLiveObject(uint32_t address, uint32_t bytes) {
  const uint32_t count = std::min<uint32_t>(*heap::kEffectBlockCount, heap::kEffectBlockCapacity);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t data = heap::kEffectBlockEntries[i].block + heap::kEffectBlockHeaderSize;
    const uint32_t size = heap::EffectObjectDataSize(heap::kEffectBlockEntries[i].handle);
    if (address >= data && uint64_t{address} + bytes <= uint64_t{data} + size) return true;
  }
  return false;
}

}  // namespace tavo::fuzz::behaviour_classes
