// Thread objects: the four classes, their construction, bodies and destruction.
#include "online/shared_objects/threads/framework_threads.h"

#include <array>
#include <atomic>
#include <cstddef>

#include <vdk/guest/call.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/shared_objects/threads/framework_threads_internal.h"
#include "online/shared_objects/threads/shared_objects_thread_records.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::shared_objects {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

// Builds, runs and tears down the four guest-memory thread classes, whose records share a
// ThreadObject at offset 0. A derived Init first runs ThreadObjectInit and then replaces the table
// word, so dispatch through the table reaches the derived slots; the destroy paths run the other
// way and end in ThreadObjectDestroy. The Run bodies raise the running byte before any other work,
// because the starting thread polls it. A function or method must be bound between Init and the
// start, and the object must outlive the body, which reads its binding from the object.
constexpr std::array<uint32_t, 2> kThreadObjectSlots{kThreadObjectDeleteEntry.kAddress,
                                                     kThreadObjectRunEntry.kAddress};
// Slot 1 is the base's Run, so a pair thread has no body of its own and differs in its delete
// slot.
constexpr std::array<uint32_t, 2> kPairThreadObjectSlots{kPairThreadObjectDeleteEntry.kAddress,
                                                         kThreadObjectRunEntry.kAddress};
constexpr std::array<uint32_t, 2> kFunctionThreadSlots{kFunctionThreadDeleteEntry.kAddress,
                                                       kFunctionThreadRunEntry.kAddress};
constexpr std::array<uint32_t, 2> kMethodThreadSlots{kMethodThreadDeleteEntry.kAddress,
                                                     kMethodThreadRunEntry.kAddress};
constinit const foundation::FrameworkClass kThreadObjectClass{"ThreadObject", kThreadObjectSlots};
constinit const foundation::FrameworkClass kPairThreadObjectClass{"PairThreadObject",
                                                                  kPairThreadObjectSlots};
constinit const foundation::FrameworkClass kFunctionThreadClass{"FunctionThread",
                                                                kFunctionThreadSlots};
constinit const foundation::FrameworkClass kMethodThreadClass{"MethodThread", kMethodThreadSlots};

// The common tail of the four deleting destructors. Flags of 1 or 3 free the object, 0 or 2 leave
// its memory to the caller. After a free the returned address is just a number and must not be
// read through.
uint32_t FreeWhenAsked(uint32_t object, uint32_t flags) {
  if ((flags & 1) != 0) core_runtime::FrameworkRelease(object, AllocationCategory::kObject);
  return object;
}

}  // namespace

// Release ordering makes whatever this thread wrote before the store visible to a thread that then
// reads the new value with LoadThreadByte. A plain store would give no such order between the two
// threads.
void StoreThreadByte(uint32_t address, uint8_t value) {
  std::atomic_ref<uint8_t>(*vdk::guest::HostOf(address))
      .store(value, std::memory_order_release);
}

uint8_t LoadThreadByte(uint32_t address) {
  return std::atomic_ref<uint8_t>(*vdk::guest::HostOf(address))
      .load(std::memory_order_acquire);
}

// The byte lies at offset 26, after six words and two bytes: for an object at 0x1000 it is 0x101A.
void MarkThreadRunning(uint32_t object) {
  StoreThreadByte(object + static_cast<uint32_t>(offsetof(ThreadObject, running)), 1);
}

uint32_t ThreadObjectTable() {
  return kThreadObjectClass.Table();
}

uint32_t PairThreadObjectTable() {
  return kPairThreadObjectClass.Table();
}

uint32_t FunctionThreadTable() {
  return kFunctionThreadClass.Table();
}

uint32_t MethodThreadTable() {
  return kMethodThreadClass.Table();
}

uint32_t ThreadObjectInit(uint32_t object, uint32_t name, uint32_t user_value) {
  vdk::guest::Enter<"ThreadObjectInit">();
  At<ThreadObject>(object).table = ThreadObjectTable();
  // The object gets its own copy of the name, which ThreadObjectDestroy gives back.
  strings::StringCopy(object + static_cast<uint32_t>(offsetof(ThreadObject, name)), name);
  const uint32_t cell = core_runtime::FrameworkAllocate(4, AllocationCategory::kObject);
  // A failed allocation is not reported here; it shows as a handle_cell of 0, so a caller that
  // cares must look at the field.
  if (cell != 0) At<vdk::be_u32>(cell) = core_runtime::kNoThreadHandle;
  ThreadObject& thread = At<ThreadObject>(object);
  thread.handle_cell = cell;
  // The running byte is left as the memory held it, since the start clears it before creating the
  // thread; it means nothing until then.
  thread.start_requested = 0;
  thread.may_run = 0;
  thread.finished = 0;
  thread.thread_id = 0;
  thread.user_value = user_value;
  // The setting is read once, at construction: changing the default later does not reach objects
  // that already exist.
  thread.priority = DefaultFrameworkThreadPriority();
  return object;
}

void ThreadObjectDestroy(uint32_t object) {
  vdk::guest::Enter<"ThreadObjectDestroy">();
  ThreadObject& thread = At<ThreadObject>(object);
  // Whatever the derived class was, the table is the base's from here on, as in a C++ base
  // destructor.
  thread.table = ThreadObjectTable();
  if (const uint32_t cell = thread.handle_cell; cell != 0) {
    core_runtime::FrameworkRelease(cell, AllocationCategory::kObject);
    // Clearing the field keeps a later pass from freeing the same cell twice.
    At<ThreadObject>(object).handle_cell = 0;
  }
  strings::StringDestroy(object + static_cast<uint32_t>(offsetof(ThreadObject, name)));
}

uint32_t ThreadObjectDeletingDestroy(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kThreadObjectDeleteEntry);
  ThreadObjectDestroy(object);
  return FreeWhenAsked(object, flags);
}
VDK_GUEST_FUNCTION(kThreadObjectDeleteEntry, ThreadObjectDeletingDestroy);

// There is no work in the base body, so a plain thread object ends as soon as its start has been
// acknowledged.
uint32_t ThreadObjectRun(uint32_t object) {
  vdk::guest::Enter(kThreadObjectRunEntry);
  MarkThreadRunning(object);
  return 0;
}
VDK_GUEST_FUNCTION(kThreadObjectRunEntry, ThreadObjectRun);

uint32_t PairThreadObjectInit(uint32_t object, uint32_t name, uint32_t user_value) {
  vdk::guest::Enter<"PairThreadObjectInit">();
  // The base must come first: it writes its own table, which would otherwise overwrite the pair's.
  ThreadObjectInit(object, name, user_value);
  PairThreadObject& pair = At<PairThreadObject>(object);
  pair.base.table = PairThreadObjectTable();
  pair.pair_first = 0;
  pair.pair_second = 0;
  return object;
}

// The pair words are plain values with nothing to release. The table set here lasts until
// ThreadObjectDestroy replaces it with the base's.
void PairThreadObjectDestroy(uint32_t object) {
  vdk::guest::Enter<"PairThreadObjectDestroy">();
  At<ThreadObject>(object).table = PairThreadObjectTable();
  ThreadObjectDestroy(object);
}

uint32_t PairThreadObjectDeletingDestroy(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kPairThreadObjectDeleteEntry);
  PairThreadObjectDestroy(object);
  return FreeWhenAsked(object, flags);
}
VDK_GUEST_FUNCTION(kPairThreadObjectDeleteEntry, PairThreadObjectDeletingDestroy);

uint32_t FunctionThreadInit(uint32_t thread, uint32_t name, uint32_t user_value) {
  vdk::guest::Enter<"FunctionThreadInit">();
  ThreadObjectInit(thread, name, user_value);
  FunctionThread& binding = At<FunctionThread>(thread);
  binding.base.table = FunctionThreadTable();
  // A function of 0 is the unbound state that FunctionThreadRun tests for; the flag byte is not
  // written here.
  binding.function = 0;
  binding.context = 0;
  binding.argument = 0;
  return thread;
}

uint32_t FunctionThreadRun(uint32_t thread) {
  vdk::guest::Enter(kFunctionThreadRunEntry);
  // Raised before the binding is checked, so that even an unbound thread lets its starter stop
  // polling.
  MarkThreadRunning(thread);
  const FunctionThread& binding = At<FunctionThread>(thread);
  const uint32_t function = binding.function;
  if (function == 0) {
    // An unbound thread returns 0, the same value a bound function may return, so the log is what
    // tells the two apart.
    VDK_LOG_ERROR(foundation::OnlineLog(), "function thread {:#x}: no function bound", thread);
    return 0;
  }
  return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(function, binding.context.get(),
                                                        binding.argument.get());
}
VDK_GUEST_FUNCTION(kFunctionThreadRunEntry, FunctionThreadRun);

// Does in one body what the pair and method classes split into a destroy and a deleting
// destructor. The function, context and argument are left alone, so their owner must release
// whatever they refer to.
uint32_t DeleteFunctionThread(uint32_t thread, uint32_t flags) {
  vdk::guest::Enter(kFunctionThreadDeleteEntry);
  At<ThreadObject>(thread).table = FunctionThreadTable();
  ThreadObjectDestroy(thread);
  return FreeWhenAsked(thread, flags);
}
VDK_GUEST_FUNCTION(kFunctionThreadDeleteEntry, DeleteFunctionThread);

uint32_t MethodThreadInit(uint32_t thread, uint32_t name, uint32_t user_value) {
  vdk::guest::Enter<"MethodThreadInit">();
  ThreadObjectInit(thread, name, user_value);
  MethodThread& binding = At<MethodThread>(thread);
  binding.base.table = MethodThreadTable();
  // A code of 0 marks the thread as unbound. The argument is not set here, and MethodThreadRun
  // passes it on unchecked, so the creator must store it before the start.
  binding.method.code = 0;
  binding.method.adjustment = 0;
  binding.target = 0;
  return thread;
}

uint32_t MethodThreadRun(uint32_t thread) {
  vdk::guest::Enter(kMethodThreadRunEntry);
  MarkThreadRunning(thread);
  const MethodThread& binding = At<MethodThread>(thread);
  const uint32_t code = binding.method.code;
  if (code == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "method thread {:#x}: no method bound", thread);
    return 0;
  }
  // The adjustment is signed and is added in unsigned arithmetic, which wraps by definition: a
  // target of 0x2000 with an adjustment of -8 adds 0xFFFFFFF8 and gives 0x1FF8.
  const uint32_t object =
      binding.target + static_cast<uint32_t>(static_cast<int32_t>(binding.method.adjustment));
  return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(code, object, binding.argument.get());
}
VDK_GUEST_FUNCTION(kMethodThreadRunEntry, MethodThreadRun);

void MethodThreadDestroy(uint32_t thread) {
  vdk::guest::Enter<"MethodThreadDestroy">();
  At<ThreadObject>(thread).table = MethodThreadTable();
  ThreadObjectDestroy(thread);
}

// The destroy step must precede the free, since it still reads the handle cell and the name from
// the object.
uint32_t MethodThreadDeletingDestroy(uint32_t thread, uint32_t flags) {
  vdk::guest::Enter(kMethodThreadDeleteEntry);
  MethodThreadDestroy(thread);
  return FreeWhenAsked(thread, flags);
}
VDK_GUEST_FUNCTION(kMethodThreadDeleteEntry, MethodThreadDeletingDestroy);

}  // namespace tavo::online::shared_objects
