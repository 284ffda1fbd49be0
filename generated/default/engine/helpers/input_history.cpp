// The readers the input queries use: an entry of a device's history ring some updates back, and
// a counter of a record over its divisor.
#include <vdk/guest/trap.h>

#include "engine/helpers/helpers_api.h"

namespace tavo::engine::helpers {

namespace {

// The ring fields the readers use.
struct PadHistory {
  vdk::Pad<16> unused_0;
  vdk::be_s16 capacity;
  vdk::be_s16 newest;
  vdk::Pad<4> unused_20;
  vdk::be_u32 entries;  // capacity entries of 12 bytes
};
VDK_RECORD_SIZE(PadHistory, 28);
VDK_RECORD_OFFSET(PadHistory, capacity, 16);
VDK_RECORD_OFFSET(PadHistory, entries, 24);

constexpr uint32_t kEntrySize = 12;

// The entry `back` steps before the newest: (newest - back + capacity) modulo the capacity. A
// remainder below 0 (back beyond newest + capacity) is taken into the ring as well, so that no
// read lands before it. A capacity of 0 raises the assertion; there is then no entry (0), and a
// negative capacity (a damaged record) gives none either.
uint32_t EntryAddress(uint32_t history, int16_t back) {
  const PadHistory& ring = vdk::guest::At<PadHistory>(history);
  const int32_t capacity = ring.capacity;
  if (capacity == 0) vdk::guest::Trap(vdk::trap::kDebugBreak);
  if (capacity <= 0) return 0;
  const int32_t n = int32_t{ring.newest} - back + capacity;
  int32_t slot = n % capacity;
  if (slot < 0) slot += capacity;
  return ring.entries + kEntrySize * static_cast<uint32_t>(slot);
}

}  // namespace

uint32_t GetPadHistoryWord(uint32_t history, int16_t back) {
  vdk::guest::Enter(kGetPadHistoryWord);
  const uint32_t entry = EntryAddress(history, back);
  return entry != 0 ? uint32_t{vdk::guest::At<vdk::be_u32>(entry)} : 0;
}
VDK_GUEST_FUNCTION(kGetPadHistoryWord, GetPadHistoryWord);

uint16_t GetPadHistoryShort(uint32_t history, int16_t back) {
  vdk::guest::Enter(kGetPadHistoryShort);
  const uint32_t entry = EntryAddress(history, back);
  return entry != 0 ? uint16_t{vdk::guest::At<vdk::be_u16>(entry + 4)} : uint16_t{0};
}
VDK_GUEST_FUNCTION(kGetPadHistoryShort, GetPadHistoryShort);

float GetCounterRatio(uint32_t record, uint32_t index) {
  vdk::guest::Enter(kGetCounterRatio);
  const uint32_t divisors = vdk::guest::At<vdk::be_u32>(record + 4);
  const uint32_t counters = vdk::guest::At<vdk::be_u32>(record + 8);
  const auto divisor =
      static_cast<float>(int32_t{vdk::guest::At<vdk::be_s32>(divisors + 12 * index + 16)});
  const float zero = *image::kZero;
  if (!(divisor > zero)) return zero;
  const auto counter =
      static_cast<float>(int32_t{vdk::guest::At<vdk::be_s32>(counters + 4 * (index + 3))});
  return counter / divisor;
}
VDK_GUEST_FUNCTION(kGetCounterRatio, GetCounterRatio);

}  // namespace tavo::engine::helpers
