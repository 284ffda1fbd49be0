#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vdk/ppc/memory.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "guest_words.h"
#include "kernel_log.h"
#include "thread_id.h"
#include "wait_scope.h"

namespace vdk::kernel {

namespace {

constexpr int32_t kFree = -1;

// The record's words that change under contention, seen atomically.
struct Section {
  uint8_t* record;

  GuestAtomicWord Word(size_t offset) const { return GuestAtomicWord(record + offset); }
  GuestAtomicWord lock_count() const { return Word(offsetof(CriticalSectionRecord, lock_count)); }
  GuestAtomicWord signal() const { return Word(offsetof(CriticalSectionRecord, signal)); }
  GuestAtomicWord owner() const { return Word(offsetof(CriticalSectionRecord, owner)); }
  // Changed only by the owner.
  be_s32& recursion() const { return reinterpret_cast<CriticalSectionRecord*>(record)->recursion; }
};

[[gnu::cold, gnu::noinline]] void ReportBadRecord(uint32_t address, const char* operation) {
  VDK_LOG_ERROR(KernelLog(), "{}: no critical section at {:08X}", operation, address);
}

[[gnu::cold, gnu::noinline]] void ReportNotOwner(uint32_t address, uint32_t thread_id) {
  VDK_LOG_ERROR(KernelLog(),
                "RtlLeaveCriticalSection: thread {} does not own the critical section at {:08X}",
                thread_id, address);
}

// The host location of the section's record, or null (with an error line) when the address
// cannot hold one.
inline uint8_t* Open(uint32_t address, const char* operation) {
  uint8_t* base = CurrentGuestBase();
  if (address == 0 || (address & 3) != 0 || base == nullptr) [[unlikely]] {
    ReportBadRecord(address, operation);
    return nullptr;
  }
  return mem::Host(base, address);
}

void FutexWait(uint32_t* word, uint32_t raw_expected) {
  syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, raw_expected, nullptr, nullptr, 0);
}

void FutexWakeOne(uint32_t* word) {
  syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void TakeOwnership(const Section& cs, uint32_t me) {
  cs.owner().Store(static_cast<int32_t>(me), std::memory_order_relaxed);
  cs.recursion() = 1;
}

// Enters a free section, or one the caller owns already; false when another thread owns it.
inline bool TryAcquire(const Section& cs, uint32_t me) {
  GuestAtomicWord lock_count = cs.lock_count();
  int32_t expected = kFree;
  if (lock_count.CompareExchange(expected, 0, std::memory_order_acquire)) {
    TakeOwnership(cs, me);
    return true;
  }
  if (static_cast<uint32_t>(cs.owner().Load(std::memory_order_relaxed)) == me) {
    lock_count.FetchAdd(1, std::memory_order_relaxed);
    cs.recursion() += 1;
    return true;
  }
  return false;
}

// Blocks until a leaving owner hands the section over (one hand-off taken from the signal word).
void WaitForHandOff(const Section& cs) {
  GuestAtomicWord signal = cs.signal();
  BlockingWaitScope waiting;
  for (;;) {
    int32_t available = signal.Load();
    while (available > 0) {
      if (signal.CompareExchange(available, available - 1)) return;
    }
    FutexWait(signal.raw_address(), mem::ByteSwap(static_cast<uint32_t>(available)));
  }
}

// Enter of a section that was not free: a recursive enter by the owner, or a wait for the owner
// to leave.
[[gnu::noinline]] void EnterTaken(Section cs) {
  const uint32_t me = detail::FastCurrentThreadId();
  if (TryAcquire(cs, me)) return;
  // Counted in: either the section became free meanwhile, or a leaving owner hands it over.
  if (cs.lock_count().FetchAdd(1, std::memory_order_acquire) != kFree) WaitForHandOff(cs);
  TakeOwnership(cs, me);
}

// Leave by the owner of its last entry when another thread has counted in: hands the section
// over to one waiter.
[[gnu::noinline]] void LeaveToWaiter(Section cs) {
  if (cs.lock_count().FetchAdd(-1, std::memory_order_release) != 0) {
    // Someone counted in and waits (or is about to): hand the section to one waiter.
    GuestAtomicWord signal = cs.signal();
    signal.FetchAdd(1, std::memory_order_release);
    FutexWakeOne(signal.raw_address());
  }
}

}  // namespace

void InitializeCriticalSectionAndSpinCount(uint32_t address, uint32_t spin_count) {
  uint8_t* record = Open(address, "RtlInitializeCriticalSection");
  if (record == nullptr) return;
  auto* fields = reinterpret_cast<CriticalSectionRecord*>(record);
  fields->type = kCriticalSectionType;
  fields->spin_count = static_cast<uint8_t>(std::min<uint32_t>((spin_count + 255) / 256, 255));
  fields->size = 4;
  fields->inserted = 0;
  fields->signal = 0;
  const uint32_t wait_list = address + offsetof(CriticalSectionRecord, wait_flink);
  fields->wait_flink = wait_list;
  fields->wait_blink = wait_list;
  fields->lock_count = kFree;
  fields->recursion = 0;
  fields->owner = 0;
}

void InitializeCriticalSection(uint32_t address) {
  InitializeCriticalSectionAndSpinCount(address, 0);
}

void EnterCriticalSection(uint32_t address) {
  uint8_t* record = Open(address, "RtlEnterCriticalSection");
  if (record == nullptr) return;
  const Section cs{record};
  int32_t expected = kFree;
  if (cs.lock_count().CompareExchange(expected, 0, std::memory_order_acquire)) [[likely]] {
    TakeOwnership(cs, detail::FastCurrentThreadId());
    return;
  }
  EnterTaken(cs);
}

uint32_t TryEnterCriticalSection(uint32_t address) {
  uint8_t* record = Open(address, "RtlTryEnterCriticalSection");
  if (record == nullptr) return 0;
  const Section cs{record};
  return TryAcquire(cs, detail::FastCurrentThreadId()) ? 1 : 0;
}

void LeaveCriticalSection(uint32_t address) {
  uint8_t* record = Open(address, "RtlLeaveCriticalSection");
  if (record == nullptr) return;
  const Section cs{record};
  const uint32_t me = detail::FastCurrentThreadId();
  const bool owned = static_cast<uint32_t>(cs.owner().Load(std::memory_order_relaxed)) == me;
  if (owned && cs.recursion() == 1) [[likely]] {
    cs.recursion() = 0;
    cs.owner().Store(0, std::memory_order_relaxed);
    // Uncontended: the owner's single entry is the whole count (0 and -1 read the same in either
    // byte order, so this is one compare-and-exchange).
    int32_t expected = 0;
    if (cs.lock_count().CompareExchange(expected, kFree, std::memory_order_release)) [[likely]] {
      return;
    }
    LeaveToWaiter(cs);
    return;
  }
  if (owned && cs.recursion() > 1) {
    cs.recursion() -= 1;
    cs.lock_count().FetchAdd(-1, std::memory_order_relaxed);
    return;
  }
  ReportNotOwner(address, me);
}

}  // namespace vdk::kernel
