// The framework allocator: header-tagged C runtime blocks, the lazily made allocator object and
// its lock, the hooks, the object and array forms and the zero-filled sized blocks.
#include "online/core_runtime/allocation/framework_allocator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/allocation/category_check.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

// Process-wide values of the allocator (the console keeps them as words of its data).
std::atomic<uint32_t> g_instance{0};
// 0 until teardown, 1 while DestroyFrameworkAllocator runs, 2 once it is done. FrameworkFree tests
// for 1 to stay off the lock being torn down.
std::atomic<uint32_t> g_state{0};
// 0 means not set yet; EnsureHeaderSize fills it on first use.
std::atomic<uint32_t> g_header_size{0};
std::atomic<uint32_t> g_alloc_hook{0};
std::atomic<uint32_t> g_release_hook{0};
// Set by the first call that makes the allocator and cleared only by ResetAllocator, so it
// outlives both a failed making and a teardown.
std::atomic<bool> g_creation_guard{false};

// Every release function installed in this framework generation. A block's header word names
// one of them or 0, so a header naming any other word is no block of FrameworkAlloc (a damaged or
// forged address): its release is refused rather than calling into whatever the word names.
struct ReleaseFunctions {
  std::mutex mutex;
  std::vector<uint32_t> installed;
};
ReleaseFunctions& InstalledReleaseFunctions() {
  static ReleaseFunctions functions;
  return functions;
}
// Takes the list's mutex itself, so it must not be called by code already holding that mutex.
bool KnownReleaseFunction(uint32_t function) {
  ReleaseFunctions& functions = InstalledReleaseFunctions();
  const std::lock_guard lock(functions.mutex);
  return std::find(functions.installed.begin(), functions.installed.end(), function) !=
         functions.installed.end();
}

// Returns the allocator to its unmade state. Guest blocks are not freed here, only their addresses
// forgotten. With the installed list emptied, a block from before the reset whose header names a
// release function is refused until that function is installed again.
void ResetAllocator() {
  {
    ReleaseFunctions& functions = InstalledReleaseFunctions();
    const std::lock_guard lock(functions.mutex);
    functions.installed.clear();
  }
  g_instance.store(0);
  g_state.store(0);
  g_header_size.store(0);
  g_alloc_hook.store(0);
  g_release_hook.store(0);
  g_creation_guard.store(false);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetAllocator);

// The allocator's operation table: the framework never calls through it.
constexpr std::array<uint32_t, 1> kAllocatorSlots{0};
constinit const foundation::FrameworkClass kAllocatorClass{"FrameworkAllocator", kAllocatorSlots};

constexpr uint32_t Category(AllocationCategory category) {
  return static_cast<uint32_t>(category);
}

// Set once per framework generation: every later call is a plain load, not a read-modify-write.
uint32_t EnsureHeaderSize() {
  if (const uint32_t size = g_header_size.load(std::memory_order_acquire); size != 0) [[likely]]
    return size;
  uint32_t expected = 0;
  // Threads racing here agree: one exchange succeeds, the others leave its value alone, and the
  // load below returns it to all of them.
  g_header_size.compare_exchange_strong(expected, kAllocationHeaderSize);
  return g_header_size.load();
}

// The allocator's lock, or 0 when it has none (then the lock steps are skipped).
uint32_t LockOf(uint32_t allocator) {
  return allocator == 0 ? 0 : static_cast<uint32_t>(At<FrameworkAllocatorRecord>(allocator).lock);
}

}  // namespace

uint32_t FrameworkAlloc(uint32_t allocator, uint32_t size, uint32_t file, uint32_t line,
                        uint32_t category) {
  vdk::guest::Enter<"FrameworkAlloc">();
  // The size raised to a multiple of 4, plus the header: sizes whose total does not fit are
  // refused rather than wrapped into a small block.
  if (size > 0xFFFFFFFFu - 3 - kAllocationHeaderSize) return 0;
  // A request of 5 bytes becomes 8 + 4 = 12, and a request of 0 still gets a 4-byte block holding
  // just the header. The largest accepted size, 0xFFFFFFF8, gives 0xFFFFFFFC.
  const uint32_t total = ((size + 3) & ~3u) + kAllocationHeaderSize;
  const uint32_t hook = g_alloc_hook.load(std::memory_order_acquire);
  // The hook is handed the rounded total with the header included, not the caller's size, and must
  // return the start of a block that large.
  const uint32_t block =
      hook != 0 ? vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
                      hook, total, size, file, line, category)
                : vdk::crt::Malloc(total);
  if (block == 0) return 0;

  const uint32_t lock = LockOf(allocator);
  if (lock != 0 && !FrameworkLockingDisabled()) FrameworkLock(lock);
  const uint32_t header_size = EnsureHeaderSize();
  // The release function is recorded per block, so a later change of the release hook does not
  // alter how this block is given back.
  At<vdk::be_u32>(block) = g_release_hook.load(std::memory_order_acquire);
  if (lock != 0 && !FrameworkLockingDisabled()) FrameworkUnlock(lock);
  NoteAllocationCategory(block + header_size, category);
  // Callers hold the address 4 bytes past the block start; every release has to step back by the
  // same amount.
  return block + header_size;
}

// For callers that cannot handle a null result: a failure is logged with the size as requested,
// before rounding and header, and the process is aborted.
uint32_t FrameworkAllocOrEnd(uint32_t allocator, uint32_t size, uint32_t file, uint32_t line,
                             uint32_t category) {
  vdk::guest::Enter<"FrameworkAllocOrEnd">();
  const uint32_t pointer = FrameworkAlloc(allocator, size, file, line, category);
  if (pointer == 0) EndOnAllocationFailure(size, category);
  return pointer;
}

void EndOnAllocationFailure(uint32_t size, uint32_t category) {
  VDK_LOG_CRITICAL(foundation::OnlineLog(),
                   "no framework memory for {} bytes of category {}: the title ends", size,
                   category);
  vdk::crt::Abort();
}

void FrameworkFree(uint32_t allocator, uint32_t pointer, uint32_t category) {
  vdk::guest::Enter<"FrameworkFree">();
  if (pointer == 0) return;
  // Undoes the step FrameworkAlloc added to the block start. The null test has to come first,
  // since 0 would wrap to 0xFFFFFFFC.
  const uint32_t block = pointer - EnsureHeaderSize();
  // A forged address whose header word lies outside guest memory is no block of ours.
  if (!vdk::guest::HoldsBytes(block, 4)) [[unlikely]] {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "release of {:#010x} refused: its header lies outside guest memory", pointer);
    return;
  }
  // Checking mode: a release naming another category than the allocation's is refused.
  if (!CheckReleaseCategory(pointer, block, category)) return;
  const uint32_t state = g_state.load();
  // During teardown the allocator's lock is itself among the blocks being freed, so it must not be
  // entered.
  const uint32_t lock = state == 1 ? 0 : LockOf(allocator);
  if (lock != 0 && !FrameworkLockingDisabled()) FrameworkLock(lock);
  // The header is read into a local before the block is given back, because its memory can no
  // longer be read afterwards; the refusal log below uses the copy.
  const uint32_t release = At<vdk::be_u32>(block);
  const bool known = release == 0 || KnownReleaseFunction(release);
  if (!known) {
    // Not a block of FrameworkAlloc: left alone, logged, and in checking mode reported to the
    // heap as an invalid free of the address.
  } else if (release != 0) {
    // A release function gets both the block start and the handed-out address. The start is the
    // one to give back to the underlying heap.
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(release, block, pointer, category);
  } else {
    vdk::crt::Free(block);
  }
  if (lock != 0 && !FrameworkLockingDisabled()) FrameworkUnlock(lock);
  // The refusal is logged and reported only after the allocator's lock has been left.
  if (!known) {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "release of {:#010x} refused: its header word {:#010x} names no release function",
                  pointer, release);
    vdk::heap::GuestHeap* heap = vdk::heap::ProcessHeap();
    // The liveness test keeps this a pure report: if a damaged address happened to be the start of
    // a live heap block, freeing it would really release that block.
    if (AllocationCategoryCheckOn() && heap != nullptr && !heap->IsLive(pointer))
      heap->Free(pointer);
  }
}

uint32_t GetFrameworkAllocator() {
  vdk::guest::Enter<"GetFrameworkAllocator">();
  // One making per framework generation, even when two threads race for it.
  if (g_creation_guard.exchange(true)) return 0;
  uint32_t allocator = g_instance.load();
  if (allocator == 0) allocator = GetFrameworkAllocator();  // 0: the guard is set
  // The allocator is 0 here, so its own first block is made without a lock. FrameworkAlloc and
  // FrameworkFree both accept 0 as an allocator for this reason.
  const uint32_t block = FrameworkAlloc(allocator, sizeof(FrameworkAllocatorRecord), kNoSourceFile,
                                        0, Category(AllocationCategory::kObject));
  const uint32_t result = block == 0 ? 0 : CreateFrameworkAllocator(block, kAllocatorClass.Table());
  // Published only when the object and its lock are complete, so a thread that loads the instance
  // never sees it half built. Until then other callers get 0 and work without the lock. If the
  // block could not be had, 0 is stored and the guard stays set, so no further attempt is made
  // before a reset.
  g_instance.store(result, std::memory_order_release);
  return result;
}

// Only looks: unlike CurrentFrameworkAllocator, it never starts the making and returns 0 when
// there is no instance.
uint32_t FrameworkAllocatorInstance() {
  return g_instance.load(std::memory_order_acquire);
}

// Can return 0 while the allocator is being made, after a failed making and after teardown. The
// allocation functions then carry on without a lock.
uint32_t CurrentFrameworkAllocator() {
  const uint32_t instance = g_instance.load(std::memory_order_acquire);
  return instance != 0 ? instance : GetFrameworkAllocator();
}

uint32_t CreateFrameworkAllocator(uint32_t object, uint32_t table) {
  vdk::guest::Enter<"CreateFrameworkAllocator">();
  FrameworkAllocatorRecord& record = At<FrameworkAllocatorRecord>(object);
  record.table = table;
  for (vdk::be_u32& word : record.unused)
    word = 0;
  record.lock = 0;
  // While GetFrameworkAllocator is making the instance, CurrentFrameworkAllocator comes back to
  // it, finds the guard set and yields 0. That ends the recursion, and the holder is allocated
  // without a lock.
  const uint32_t holder = FrameworkAlloc(CurrentFrameworkAllocator(), sizeof(CriticalSectionHolder),
                                         kNoSourceFile, 0, Category(AllocationCategory::kObject));
  if (holder != 0) {
    CriticalSectionHolderInit(holder);
    AssignLockRank(holder, LockRank::kAllocator);
  }
  // Stays 0 when no holder could be allocated; the allocator then works with its lock steps
  // skipped.
  record.lock = holder;
  return object;
}

// Frees from the inside out: the critical section, its holder, then the allocator object. The
// creation guard is left set, so no new allocator is made until a framework reset; later
// allocations and releases run with allocator 0.
void DestroyFrameworkAllocator() {
  vdk::guest::Enter<"DestroyFrameworkAllocator">();
  const uint32_t instance = g_instance.load();
  if (instance == 0) return;
  // Must precede the frees below. Otherwise FrameworkFree would enter the lock whose section has
  // just been given back.
  g_state.store(1);
  FrameworkAllocatorRecord& record = At<FrameworkAllocatorRecord>(instance);
  if (const uint32_t holder = record.lock; holder != 0) {
    // The allocator rank is taken off while the holder still exists, since its address can later
    // be handed out for something else.
    AssignLockRank(holder, LockRank::kObject);
    FrameworkFree(instance, At<CriticalSectionHolder>(holder).section,
                  Category(AllocationCategory::kCriticalSection));
    At<CriticalSectionHolder>(holder).section = 0;
    FrameworkFree(instance, holder, Category(AllocationCategory::kObject));
  }
  record.lock = 0;
  FrameworkFree(instance, instance, Category(AllocationCategory::kObject));
  g_instance.store(0);
  g_state.store(2);
}

uint32_t FrameworkAllocatorState() {
  return g_state.load();
}

void FrameworkAllocatorLock(uint32_t allocator) {
  vdk::guest::Enter<"FrameworkAllocatorLock">();
  if (FrameworkLockingDisabled()) return;
  if (const uint32_t lock = LockOf(allocator); lock != 0) FrameworkLock(lock);
}

void FrameworkAllocatorUnlock(uint32_t allocator) {
  vdk::guest::Enter<"FrameworkAllocatorUnlock">();
  if (FrameworkLockingDisabled()) return;
  if (const uint32_t lock = LockOf(allocator); lock != 0) FrameworkUnlock(lock);
}

uint32_t FrameworkAllocate(uint32_t size, AllocationCategory category, uint32_t line) {
  return FrameworkAlloc(CurrentFrameworkAllocator(), size, kNoSourceFile, line, Category(category));
}

// The category has to be the one given to FrameworkAllocate, or checking mode refuses the release
// and the block stays allocated.
void FrameworkRelease(uint32_t pointer, AllocationCategory category) {
  FrameworkFree(CurrentFrameworkAllocator(), pointer, Category(category));
}

uint32_t FrameworkNew(uint32_t size, uint32_t file, uint32_t line) {
  vdk::guest::Enter<"FrameworkNew">();
  return FrameworkAlloc(CurrentFrameworkAllocator(), size, file, line,
                        Category(AllocationCategory::kObject));
}

void FrameworkDelete(uint32_t pointer) {
  vdk::guest::Enter<"FrameworkDelete">();
  FrameworkFree(CurrentFrameworkAllocator(), pointer, Category(AllocationCategory::kObject));
}

// Differs from FrameworkNew only in the category, so the two must not be mixed: in checking mode
// FrameworkDelete refuses a block made here, and FrameworkDeleteArray one made by FrameworkNew.
uint32_t FrameworkNewArray(uint32_t size, uint32_t file, uint32_t line) {
  vdk::guest::Enter<"FrameworkNewArray">();
  return FrameworkAlloc(CurrentFrameworkAllocator(), size, file, line,
                        Category(AllocationCategory::kArray));
}

void FrameworkDeleteArray(uint32_t pointer) {
  vdk::guest::Enter<"FrameworkDeleteArray">();
  FrameworkFree(CurrentFrameworkAllocator(), pointer, Category(AllocationCategory::kArray));
}

// Takes effect from the next allocation; 0 goes back to the C runtime's malloc. The same function
// is called with five arguments by FrameworkAlloc and with the size alone by RawFrameworkAlloc.
void SetFrameworkAllocHook(uint32_t function) {
  g_alloc_hook.store(function, std::memory_order_release);
}

uint32_t FrameworkAllocHook() {
  return g_alloc_hook.load(std::memory_order_acquire);
}

void SetFrameworkReleaseHook(uint32_t function) {
  // The lookup finishes before the mutex is taken below, because it locks the same non-recursive
  // mutex. Two threads installing one function at once may both append it, which does not change
  // later lookups.
  if (function != 0 && !KnownReleaseFunction(function)) {
    ReleaseFunctions& functions = InstalledReleaseFunctions();
    const std::lock_guard lock(functions.mutex);
    functions.installed.push_back(function);
  }
  // Stored after the function is on the installed list, so no block can carry a header word that
  // FrameworkFree does not yet know.
  g_release_hook.store(function, std::memory_order_release);
}

uint32_t FrameworkReleaseHook() {
  return g_release_hook.load(std::memory_order_acquire);
}

uint32_t GetAllocationHeaderSize() {
  vdk::guest::Enter<"GetAllocationHeaderSize">();
  return EnsureHeaderSize();
}

uint32_t BlockFromUserPointer(uint32_t pointer) {
  vdk::guest::Enter<"BlockFromUserPointer">();
  return pointer - EnsureHeaderSize();
}

// The block has no header and its category is not noted. It must go back through
// FrameworkRawRelease, since FrameworkFree would look for a header 4 bytes before it.
uint32_t RawFrameworkAlloc(uint32_t size) {
  vdk::guest::Enter<"RawFrameworkAlloc">();
  const uint32_t hook = g_alloc_hook.load(std::memory_order_acquire);
  return hook != 0 ? vdk::guest::Call<uint32_t(uint32_t)>(hook, size) : vdk::crt::Malloc(size);
}

// With no header to consult, the caller has to name the release function that matches how the
// block was made; 0 stands for the C runtime's free.
void FrameworkRawRelease(uint32_t release_function, uint32_t block) {
  vdk::guest::Enter<"FrameworkRawRelease">();
  if (release_function != 0) {
    vdk::guest::Call<void(uint32_t)>(release_function, block);
  } else {
    vdk::crt::Free(block);
  }
}

uint32_t FrameworkMalloc(uint32_t n) {
  vdk::guest::Enter<"FrameworkMalloc">();
  if (n == 0 || n > 0xFFFFFFFFu - kSizedBlockHeader) return 0;
  // For n = 10 this asks for 14 bytes, which FrameworkAlloc rounds to 16 and extends to 20. The
  // release word lies at offset 0, the size word at 4 and the caller's bytes at 8.
  const uint32_t block = FrameworkAlloc(CurrentFrameworkAllocator(), n + kSizedBlockHeader,
                                        kNoSourceFile, 0, Category(AllocationCategory::kSized));
  if (block == 0) return 0;
  vdk::crt::Memset(block, 0, n + kSizedBlockHeader);
  // Written after the clearing, which covers this word too.
  At<vdk::be_u32>(block) = n;
  return block + kSizedBlockHeader;
}

uint32_t FrameworkCalloc(uint32_t count, uint32_t size) {
  vdk::guest::Enter<"FrameworkCalloc">();
  if (count == 0 || size == 0) return 0;
  // Multiplied in 64 bits so that overflow shows: 0x10000 times 0x10000 would be 0 in 32 bits, but
  // here it exceeds the limit and is refused.
  const uint64_t n = static_cast<uint64_t>(count) * size;
  if (n > 0xFFFFFFFFu) return 0;
  return FrameworkMalloc(static_cast<uint32_t>(n));
}

void FrameworkMallocFree(uint32_t pointer) {
  vdk::guest::Enter<"FrameworkMallocFree">();
  if (pointer == 0) return;
  // Steps back over the size word to the address FrameworkAlloc handed out; FrameworkFree then
  // steps back once more to the header.
  FrameworkFree(CurrentFrameworkAllocator(), pointer - kSizedBlockHeader,
                Category(AllocationCategory::kSized));
}

// Gives n as it was asked for, not the rounded size. The pointer must be a non-null result of
// FrameworkMalloc or FrameworkCalloc, as the word before it is read unchecked.
uint32_t SizedBlockSize(uint32_t pointer) {
  return At<vdk::be_u32>(pointer - kSizedBlockHeader);
}

}  // namespace tavo::online::core_runtime
