/*
 * Implements the guest's exports for creating, suspending, placing, delaying and ending threads,
 * over KernelThread objects reached through the handle table. Both creation calls go through one
 * helper, which makes the thread, registers it with the kernel state if there is one, and then
 * gives it a handle. Calls that take a handle hold a shared_ptr while they work, so the object
 * outlives a handle closed meanwhile. Most kernel-level functions return a status, while the
 * wrapper-level ones return a plain value and set the last error when they refuse a call.
 */
#include <vdkruntime/system/kernel_state.h>
#include <bit>

#include <sched.h>

#include <vdk/guest/adapter.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/status.h>
#include <vdkruntime/kernel/threads.h>

#include "export_families.h"

namespace vdk::kernel {

namespace {

// Null when the handle names no thread; each caller turns that into its own failure value.
std::shared_ptr<KernelThread> LookupThread(uint32_t handle) {
  return HandleTable::Get().Lookup<KernelThread>(handle);
}

// Creates the thread and its handle; the status, with the handle and id on success.
uint32_t CreateThreadObject(const ThreadStart& start, uint32_t stack_size, bool suspended,
                            uint32_t& handle, uint32_t& id) {
  // Either address is enough to start a thread; only a start with neither is refused.
  if (start.entry == 0 && start.startup == 0) return kStatusInvalidParameter;
  std::shared_ptr<KernelThread> thread = KernelThread::Create(start, stack_size, suspended);
  if (!thread) return kStatusNoMemory;
  // The title's threads: terminated with it, and kept in mind when its runtime goes.
  if (system::KernelState* state = system::kernel_state()) state->AddTitleThread(thread);
  // The table's reference is separate from the one given to the kernel state, so closing the
  // handle does not by itself end the object's life.
  handle = HandleTable::Get().Insert(thread);
  id = thread->id();
  if (handle == 0) return kStatusInsufficientResources;
  return kStatusSuccess;
}

}  // namespace

uint32_t ExCreateThread(GuestPtr<be_u32> handle_out, uint32_t stack_size,
                        GuestPtr<be_u32> thread_id_out, uint32_t startup, uint32_t entry,
                        uint32_t parameter, uint32_t flags) {
  uint32_t handle = 0;
  uint32_t id = 0;
  // The braces follow the order of ThreadStart (entry, parameter, startup), which differs from the
  // order of the guest's arguments.
  const uint32_t status = CreateThreadObject({entry, parameter, startup}, stack_size,
                                             (flags & kExCreateSuspended) != 0, handle, id);
  // The guest's outputs are written only after full success, so a failed call leaves them as they
  // were.
  if (status != kStatusSuccess) return status;
  if (handle_out) *handle_out = handle;
  if (thread_id_out) *thread_id_out = id;
  return kStatusSuccess;
}

uint32_t CreateThread(uint32_t /*attributes*/, uint32_t stack_size, uint32_t entry,
                      uint32_t parameter, uint32_t flags, GuestPtr<be_u32> thread_id_out) {
  uint32_t handle = 0;
  uint32_t id = 0;
  // There is no startup routine at this level, so 0 is passed and an entry of 0 is refused.
  const uint32_t status = CreateThreadObject({entry, parameter, 0}, stack_size,
                                             (flags & kCreateSuspended) != 0, handle, id);
  if (status != kStatusSuccess) {
    // A thread that could not be made and a full handle table both end up as
    // kErrorNotEnoughMemory.
    SetLastError(status == kStatusInvalidParameter ? kErrorInvalidParameter
                                                   : kErrorNotEnoughMemory);
    return 0;
  }
  // The id is optional; the handle is the return value, and 0 is free to mean failure because the
  // table never gives it out.
  if (thread_id_out) *thread_id_out = id;
  return handle;
}

uint32_t NtResumeThread(uint32_t handle, GuestPtr<be_u32> previous_count_out) {
  std::shared_ptr<KernelThread> thread = LookupThread(handle);
  if (!thread) return kStatusInvalidHandle;
  const int32_t previous = thread->Resume();
  // What is reported is the count from before this call, not the one it leaves.
  if (previous_count_out) *previous_count_out = static_cast<uint32_t>(previous);
  return kStatusSuccess;
}

uint32_t NtSuspendThread(uint32_t handle, GuestPtr<be_u32> previous_count_out) {
  std::shared_ptr<KernelThread> thread = LookupThread(handle);
  if (!thread) return kStatusInvalidHandle;
  // An ended thread gets its own status here, before its suspend count is touched.
  if (thread->has_ended()) return kStatusThreadIsTerminating;
  const int32_t previous = thread->Suspend();
  // A negative result means the suspension was refused. It must not reach the output, where the
  // cast would turn it into a huge count.
  if (previous < 0) return kStatusSuspendCountExceeded;
  if (previous_count_out) *previous_count_out = static_cast<uint32_t>(previous);
  return kStatusSuccess;
}

// Returns the previous suspend count, with 0xFFFFFFFF kept for an unknown handle.
uint32_t ResumeThread(uint32_t handle) {
  std::shared_ptr<KernelThread> thread = LookupThread(handle);
  if (!thread) {
    SetLastError(kErrorInvalidHandle);
    return 0xFFFFFFFF;
  }
  return static_cast<uint32_t>(thread->Resume());
}

uint32_t SuspendThread(uint32_t handle) {
  std::shared_ptr<KernelThread> thread = LookupThread(handle);
  if (!thread) {
    SetLastError(kErrorInvalidHandle);
    return 0xFFFFFFFF;
  }
  return static_cast<uint32_t>(thread->Suspend());
}

// Here thread_ref is a handle value, such as ObReferenceObjectByHandle writes, and not the address
// of a thread object. An unknown one gives 0 and changes nothing.
int32_t KeSetBasePriorityThread(uint32_t thread_ref, int32_t priority) {
  std::shared_ptr<KernelThread> thread = LookupThread(thread_ref);
  if (!thread) return 0;
  // Read before the new priority replaces it, as the old one is the result.
  const int32_t previous = thread->priority();
  thread->set_priority(priority);
  return previous;
}

uint32_t KeSetAffinityThread(uint32_t thread_ref, uint32_t affinity,
                             GuestPtr<be_u32> previous_out) {
  std::shared_ptr<KernelThread> thread = LookupThread(thread_ref);
  if (!thread) return kStatusInvalidHandle;
  // An empty mask names no processor: countr_zero would give 32 for it, so it is refused first.
  if (affinity == 0) return kStatusInvalidParameter;
  // A thread gets a single processor, the lowest one in the mask: 0x0C (processors 2 and 3)
  // selects processor 2.
  const int32_t previous = thread->set_processor(std::countr_zero(affinity));
  // The old processor goes back as a mask, so 2 becomes 0x04. A negative value means none was set;
  // it is reported as 0 and kept away from the shift, which is undefined for negative counts.
  if (previous_out) *previous_out = previous < 0 ? 0 : 1u << previous;
  return kStatusSuccess;
}

uint32_t SetThreadPriority(uint32_t handle, int32_t priority) {
  std::shared_ptr<KernelThread> thread = LookupThread(handle);
  if (!thread) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  thread->set_priority(priority);
  return 1;
}

int32_t GetThreadPriority(uint32_t handle) {
  std::shared_ptr<KernelThread> thread = LookupThread(handle);
  if (!thread) {
    SetLastError(kErrorInvalidHandle);
    return 0x7FFFFFFF;  // THREAD_PRIORITY_ERROR_RETURN
  }
  return thread->priority();
}

// Takes a processor number, unlike KeSetAffinityThread, which takes a mask.
uint32_t XSetThreadProcessor(uint32_t handle, uint32_t processor) {
  std::shared_ptr<KernelThread> thread = LookupThread(handle);
  if (!thread || processor >= kHardwareThreads) {
    // When both arguments are bad, the handle's error wins.
    SetLastError(thread ? kErrorInvalidParameter : kErrorInvalidHandle);
    return 0xFFFFFFFF;
  }
  const int32_t previous = thread->set_processor(static_cast<int32_t>(processor));
  // A thread that had no processor set reports 0, the same value as one set to processor 0.
  return previous < 0 ? 0 : static_cast<uint32_t>(previous);
}

// Does not wait for the thread or check that it has ended; it reads the exit code as it stands.
uint32_t GetExitCodeThread(uint32_t handle, GuestPtr<be_u32> exit_code_out) {
  std::shared_ptr<KernelThread> thread = LookupThread(handle);
  if (!thread || !exit_code_out) {
    SetLastError(thread ? kErrorInvalidParameter : kErrorInvalidHandle);
    return 0;
  }
  *exit_code_out = thread->exit_code();
  return 1;
}

void ExitThread(uint32_t exit_code) {
  ExitCurrentThread(exit_code);
}

// Does the same as ExitThread: it takes no handle and acts on the calling thread.
void ExTerminateThread(uint32_t exit_code) {
  ExitCurrentThread(exit_code);
}

uint32_t GetCurrentThreadId() {
  return CurrentThreadId();
}

uint32_t KeDelayExecutionThread(uint32_t /*wait_mode*/, uint32_t /*alertable*/,
                                GuestPtr<be_s64> interval) {
  // A null interval is refused here, while for the Nt waits a null time-out means waiting forever.
  if (!interval) return kStatusInvalidParameter;
  DelayExecution(*interval);
  return kStatusSuccess;
}

void Sleep(uint32_t milliseconds) {
  SleepMilliseconds(milliseconds);
}

// The alertable flag is ignored and the result is 0 in every case.
uint32_t SleepEx(uint32_t milliseconds, uint32_t /*alertable*/) {
  SleepMilliseconds(milliseconds);
  return 0;
}

// The safe point comes first, so its work is done before the processor is offered to other
// threads. The status is success whether or not another thread ran.
uint32_t NtYieldExecution() {
  SafePoint();
  sched_yield();
  return kStatusSuccess;
}

uint32_t GetLastError() {
  return LastError();
}

}  // namespace vdk::kernel

// SetLastError has no adapter above; its export binds to the same function the wrappers here call.
VDK_DEFINE_EXPORT(ExCreateThread, vdk::kernel::ExCreateThread)
VDK_DEFINE_EXPORT(CreateThread, vdk::kernel::CreateThread)
VDK_DEFINE_EXPORT(NtResumeThread, vdk::kernel::NtResumeThread)
VDK_DEFINE_EXPORT(NtSuspendThread, vdk::kernel::NtSuspendThread)
VDK_DEFINE_EXPORT(ResumeThread, vdk::kernel::ResumeThread)
VDK_DEFINE_EXPORT(SuspendThread, vdk::kernel::SuspendThread)
VDK_DEFINE_EXPORT(KeSetBasePriorityThread, vdk::kernel::KeSetBasePriorityThread)
VDK_DEFINE_EXPORT(KeSetAffinityThread, vdk::kernel::KeSetAffinityThread)
VDK_DEFINE_EXPORT(SetThreadPriority, vdk::kernel::SetThreadPriority)
VDK_DEFINE_EXPORT(GetThreadPriority, vdk::kernel::GetThreadPriority)
VDK_DEFINE_EXPORT(XSetThreadProcessor, vdk::kernel::XSetThreadProcessor)
VDK_DEFINE_EXPORT(GetExitCodeThread, vdk::kernel::GetExitCodeThread)
VDK_DEFINE_EXPORT(ExitThread, vdk::kernel::ExitThread)
VDK_DEFINE_EXPORT(ExTerminateThread, vdk::kernel::ExTerminateThread)
VDK_DEFINE_EXPORT(GetCurrentThreadId, vdk::kernel::GetCurrentThreadId)
VDK_DEFINE_EXPORT(KeDelayExecutionThread, vdk::kernel::KeDelayExecutionThread)
VDK_DEFINE_EXPORT(Sleep, vdk::kernel::Sleep)
VDK_DEFINE_EXPORT(SleepEx, vdk::kernel::SleepEx)
VDK_DEFINE_EXPORT(NtYieldExecution, vdk::kernel::NtYieldExecution)
VDK_DEFINE_EXPORT(GetLastError, vdk::kernel::GetLastError)
VDK_DEFINE_EXPORT(SetLastError, vdk::kernel::SetLastError)

namespace vdk::kernel {

// Lists the names bound above; an export added there needs its entry here too.
std::vector<Export> ThreadExports() {
  return {
      VDK_EXPORT_ENTRY(ExCreateThread),
      VDK_EXPORT_ENTRY(CreateThread),
      VDK_EXPORT_ENTRY(NtResumeThread),
      VDK_EXPORT_ENTRY(NtSuspendThread),
      VDK_EXPORT_ENTRY(ResumeThread),
      VDK_EXPORT_ENTRY(SuspendThread),
      VDK_EXPORT_ENTRY(KeSetBasePriorityThread),
      VDK_EXPORT_ENTRY(KeSetAffinityThread),
      VDK_EXPORT_ENTRY(SetThreadPriority),
      VDK_EXPORT_ENTRY(GetThreadPriority),
      VDK_EXPORT_ENTRY(XSetThreadProcessor),
      VDK_EXPORT_ENTRY(GetExitCodeThread),
      VDK_EXPORT_ENTRY(ExitThread),
      VDK_EXPORT_ENTRY(ExTerminateThread),
      VDK_EXPORT_ENTRY(GetCurrentThreadId),
      VDK_EXPORT_ENTRY(KeDelayExecutionThread),
      VDK_EXPORT_ENTRY(Sleep),
      VDK_EXPORT_ENTRY(SleepEx),
      VDK_EXPORT_ENTRY(NtYieldExecution),
      VDK_EXPORT_ENTRY(GetLastError),
      VDK_EXPORT_ENTRY(SetLastError),
  };
}

}  // namespace vdk::kernel
