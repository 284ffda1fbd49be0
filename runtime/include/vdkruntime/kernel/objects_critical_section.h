// Console critical sections: 28-byte records in guest memory that guest code initialises, enters
// and leaves through the kernel exports.
//
// The record keeps the console's layout: a dispatcher header (type, spin count, size, the signal
// state and an empty wait list), then the lock count (-1 while free), the recursion count and the
// owning thread. The lock count counts the owner's entries plus the waiting threads, minus one, so
// entering is one atomic increment of it and an uncontended enter or leave is one atomic operation
// on the record, with no host lock. A thread that finds the section owned waits on a host futex on
// the header's signal state, which counts the hand-offs from leaving owners to waiters. The owning
// thread word holds the owner's thread id (CurrentThreadId), 0 while free.
//
// Entering is recursive for the owner; each enter needs one leave. A waiter is in a kernel wait: a
// suspension stops it at once, and if it is handed the section while suspended it keeps it
// stopped, as the console does.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>

namespace vdk::kernel {

struct CriticalSectionRecord {
  be_u8 type;         // +0: 1, a synchronisation event's dispatcher type
  be_u8 spin_count;   // +1: spin count in units of 256
  be_u8 size;         // +2: header size in words (4)
  be_u8 inserted;     // +3
  be_s32 signal;      // +4: hand-offs to waiters not yet taken (the futex word)
  be_u32 wait_flink;  // +8: empty wait list: both links point at +8
  be_u32 wait_blink;  // +12
  be_s32 lock_count;  // +16: -1 free; else owner's entries + waiters - 1
  be_s32 recursion;   // +20: the owner's entries
  be_u32 owner;       // +24: owning thread's id, 0 while free
};
VDK_RECORD_SIZE(CriticalSectionRecord, 28);
VDK_RECORD_OFFSET(CriticalSectionRecord, signal, 4);
VDK_RECORD_OFFSET(CriticalSectionRecord, wait_flink, 8);
VDK_RECORD_OFFSET(CriticalSectionRecord, lock_count, 16);
VDK_RECORD_OFFSET(CriticalSectionRecord, recursion, 20);
VDK_RECORD_OFFSET(CriticalSectionRecord, owner, 24);

inline constexpr uint8_t kCriticalSectionType = 1;

// The cores, on the record at a guest address in the current guest memory. A record that is not
// 4-byte aligned is refused with an error line (the section is then neither taken nor released).
void InitializeCriticalSection(uint32_t address);
void InitializeCriticalSectionAndSpinCount(uint32_t address, uint32_t spin_count);
void EnterCriticalSection(uint32_t address);
void LeaveCriticalSection(uint32_t address);
// 1 when the section was entered (free, or already the caller's), 0 when another thread owns
// it. Never waits.
uint32_t TryEnterCriticalSection(uint32_t address);

}  // namespace vdk::kernel
