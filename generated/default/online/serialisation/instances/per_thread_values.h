// Per-thread values (serialisation_thread_records.h; also `PerThreadVariable`): a tracked object
// holding one 32-bit value for each thread that has asked for it, with a default for threads that
// have none yet. The calling thread's value is a word of guest memory whose address stays valid
// until the thread's entry is dropped (the end of the thread, ForgetCurrentThread, or the
// object's destruction); each thread reads and writes only its own.
//
// Four process-wide objects, all with default 0, hold the thread's framework instance number,
// the framework thread object running on it and its last system error (code and detail). They
// are made in guest memory once per framework generation on first use.
//
// The map is guarded by a host mutex that is a leaf of the lock order, so a lookup may run under
// any framework lock and stays sound whatever the locking switch says. The object's own lock is
// made and freed with the object (its record keeps the console's layout) but is not taken.
#pragma once

#include <atomic>
#include <cstdint>

#include <vdkruntime/kernel/threads.h>

#include "online/foundation/framework/state.h"

namespace tavo::online::serialisation {

// Builds the object: the tracked-object base (appended to the tracked-object list while tracking
// is on), the default from the word at `default_value`, its lock, an empty map, and an entry for
// the calling thread holding the default.
void ConstructPerThreadValue(uint32_t object, uint32_t default_value);
// Every entry dropped, the lock's critical section freed, the object out of the tracked list.
void DestroyPerThreadValue(uint32_t object);
// Slot 0: DestroyPerThreadValue, then the object freed (category 3) when bit 0 of flags is set.
uint32_t DeletePerThreadValue(uint32_t object, uint32_t flags);
// Slot 2: the calling thread's entry dropped when it has one. Alias: RemoveThreadEntry.
void ForgetCurrentThread(uint32_t object);
inline void RemoveThreadEntry(uint32_t object) {
  ForgetCurrentThread(object);
}
// The guest address of the calling thread's value, made from the default when the thread has
// none; 0 for an object that is not a live per-thread value or when no memory can be had.
uint32_t GetPerThreadValue(uint32_t object);
// The calling thread's value (0 when GetPerThreadValue answers 0).
uint32_t ReadPerThreadWord(uint32_t object);
// The word at `value` stored as the calling thread's value. Returns the object.
uint32_t SetPerThreadValue(uint32_t object, uint32_t value);
// SetPerThreadValue with a host value.
void StorePerThreadWord(uint32_t object, uint32_t value);

// The class of per-thread values (slot 0 DeletePerThreadValue, slot 1 the tracked-object
// shutdown notice, slot 2 ForgetCurrentThread).
uint32_t PerThreadValueTable();

// The four process-wide objects.
uint32_t ThreadInstanceNumberObject();
uint32_t CurrentFrameworkThreadObject();
uint32_t LastSystemErrorCodeObject();
uint32_t LastSystemErrorDetailObject();

// Makes the four objects now (a static initialiser's step): made on first use otherwise, which
// takes the tracked-object list's lock, so the first use should not come under a lock ranked
// after the object locks.
void BuildPerThreadValues();
// The exit step: the four objects deleted (DeletePerThreadValue with the storage); a later use
// makes them again.
void DestroyPerThreadValues();

// Drops the calling thread's entries from the four process-wide objects (a framework thread's
// end, also when object tracking is off).
void ForgetCurrentThreadValues();

// --- The calling thread's instance-number cell ----------------------------------------------

namespace per_thread_detail {
// Raised by every destruction of a per-thread value and by a framework reset: a thread's cached
// cell is good only while the epoch it was cached in lasts (a thread's own entry is dropped only
// by itself otherwise, which forgets its cached cells).
inline std::atomic<uint64_t> g_epoch{1};

// Where the calling thread's value of ThreadInstanceNumberObject lives, with what it was found
// under: the thread id, the epoch and the framework generation (whose object it is). The value
// itself is not cached: the cell may be written directly through GetPerThreadValue's address.
struct InstanceCell {
  uint32_t object = 0;
  uint32_t thread = 0;
  uint32_t generation = 0;
  uint32_t cell = 0;
  uint64_t epoch = 0;
};
inline constinit thread_local InstanceCell t_instance_cell{};
}  // namespace per_thread_detail

// The address of the calling thread's value of ThreadInstanceNumberObject (GetPerThreadValue on
// it), found again and remembered. 0 as GetPerThreadValue answers 0.
uint32_t LookUpThreadInstanceCell();

// The same, from the calling thread's remembered cell while its thread id (the id
// foundation::FrameworkCurrentThreadId answers), the epoch and the framework generation are
// those it was found under.
inline uint32_t ThreadInstanceCell() {
  const per_thread_detail::InstanceCell& cached = per_thread_detail::t_instance_cell;
  if (cached.cell != 0 && cached.thread == vdk::kernel::CurrentThreadId() &&
      cached.epoch == per_thread_detail::g_epoch.load(std::memory_order_acquire) &&
      cached.generation == foundation::FrameworkGeneration()) [[likely]] {
    return cached.cell;
  }
  return LookUpThreadInstanceCell();
}

// --- Queries --------------------------------------------------------------------------------

// The framework thread object running on the calling thread, 0 for none.
uint32_t GetCurrentFrameworkThread();
// Makes `thread` (0 for none) the calling thread's framework thread object.
void SetCurrentFrameworkThread(uint32_t thread);
// The character address of the current framework thread's name (the FrameworkString after its
// class identity), 0 when there is no current framework thread.
uint32_t GetCurrentThreadName();
// The address of the calling thread's last system error code (both the code's and the detail's
// entries exist afterwards). GetLastSystemErrorDetail is in system_error.h.
uint32_t GetLastSystemErrorCodeSlot();

}  // namespace tavo::online::serialisation
