// The process-wide diagnostic counters.
#include "online/strings/diagnostics/diagnostic_counters.h"

#include <atomic>
#include <cstddef>

#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/guest_word_atomic.h"
#include "online/foundation/framework/state.h"
#include "online/strings/diagnostics/strings_diagnostics_records.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;

// Holds the address of one guest record of event counters and flags, and offers two sets of
// operations on such records. The first set goes through the published instance and copes with
// there being none; the second takes the record's address from the caller and uses it unchecked.
// Both refuse an index outside the counters and add through the same atomic guest-word step.
// Creation fills the record before publishing it, and destruction unpublishes it before releasing
// it.
std::atomic<uint32_t> g_instance{0};

void ForgetInstance() {
  // The record is not released, only forgotten.
  g_instance.store(0);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ForgetInstance);

uint32_t CounterAddress(uint32_t table, uint32_t index) {
  // Counter 3 lies 12 bytes after the start of the array; callers check the index first.
  return table + static_cast<uint32_t>(offsetof(DiagnosticCounters, counters)) + 4 * index;
}

uint32_t FlagMask(uint32_t bit) {
  // Shifting a 32-bit value by 32 or more is undefined in C++, so such bits get an empty mask,
  // which sets, clears and tests nothing.
  return bit < 32 ? 1u << bit : 0u;
}

}  // namespace

void DiagnosticCountersInit(uint32_t record) {
  vdk::guest::Enter<"DiagnosticCountersInit">();
  DiagnosticCounters& counters = At<DiagnosticCounters>(record);
  for (vdk::be_u32& counter : counters.counters)
    counter = 0;
  counters.flags = kDiagnosticFlagsStart;
}

uint32_t CreateDiagnosticCounters() {
  vdk::guest::Enter<"CreateDiagnosticCounters">();
  const uint32_t record = core_runtime::FrameworkAllocate(
      sizeof(DiagnosticCounters), core_runtime::AllocationCategory::kObject);
  if (record != 0) DiagnosticCountersInit(record);
  // Runs after a refused allocation too, which then publishes 0 and leaves the process without an
  // instance.
  g_instance.store(record);
  return record;
}

void DestroyDiagnosticCounters() {
  vdk::guest::Enter<"DestroyDiagnosticCounters">();
  // Exchange reads and clears in one step, so of two calls only one gets the address and the
  // record is released once.
  const uint32_t record = g_instance.exchange(0);
  if (record != 0)
    core_runtime::FrameworkRelease(record, core_runtime::AllocationCategory::kObject);
}

uint32_t GetDiagnosticCounters() {
  return g_instance.load();
}

void SetDiagnosticCountersInstance(uint32_t record) {
  g_instance.store(record);
}

void IncrementDiagnosticCounter(uint32_t index) {
  const uint32_t record = g_instance.load();
  // The instance is loaded once into a local, so the check and the add use the same record.
  if (record == 0 || index >= kDiagnosticCounterCount) return;
  foundation::AtomicAddGuestWord(CounterAddress(record, index), 1);
}

bool DiagnosticFlagBit1() {
  const uint32_t record = g_instance.load();
  // A fresh record's flags are 0x80, where bit 1 is clear, so creating the counters turns this
  // answer from true to false until the bit is set.
  return record == 0 || (At<DiagnosticCounters>(record).flags & 2u) != 0;
}

void DiagnosticMessage(uint32_t /*first_text*/, uint32_t /*second_text*/) {
  vdk::guest::Enter<"DiagnosticMessage">();
  IncrementDiagnosticCounter(kCounterDiagnosticMessage);
}

void CountEventThree() {
  IncrementDiagnosticCounter(kCounterDiagnosticMessage);
}

void CounterIncrement(uint32_t table, uint32_t index) {
  if (index < kDiagnosticCounterCount)
    foundation::AtomicAddGuestWord(CounterAddress(table, index), 1);
}

void CounterReset(uint32_t table, uint32_t index) {
  // A plain store, unlike the atomic add.
  if (index < kDiagnosticCounterCount) At<vdk::be_u32>(CounterAddress(table, index)) = 0;
}

uint32_t CounterGet(uint32_t table, uint32_t index) {
  return index < kDiagnosticCounterCount ? At<vdk::be_u32>(CounterAddress(table, index)).get() : 0;
}

void CounterFlagSet(uint32_t table, uint32_t bit) {
  vdk::be_u32& flags = At<DiagnosticCounters>(table).flags;
  flags = flags | FlagMask(bit);
}

void CounterFlagClear(uint32_t table, uint32_t bit) {
  vdk::be_u32& flags = At<DiagnosticCounters>(table).flags;
  // For bit 1 the mask is 2 and the word is ANDed with 0xFFFFFFFD; an empty mask inverts to all
  // ones and keeps every flag.
  flags = flags & ~FlagMask(bit);
}

uint32_t CounterFlagTest(uint32_t table, uint32_t bit) {
  return (At<DiagnosticCounters>(table).flags & FlagMask(bit)) != 0 ? 1 : 0;
}

}  // namespace tavo::online::strings
