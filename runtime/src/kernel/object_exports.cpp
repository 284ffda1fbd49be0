/*
 * Implements the guest's event, wait, handle and critical-section exports over the process's
 * handle table and the shared wait functions. The Nt and Ob functions report a kernel status,
 * except the dereference, which returns nothing. The wrapper-level functions do the same work but
 * turn the outcome into a Boolean, a handle or a wait result, and set the last error on failure.
 * Guest arrays and time-outs are converted to host values before a wait begins. The functions are
 * then bound to their export names and listed for registration.
 */
#include <array>
#include <optional>
#include <vector>

#include <vdk/guest/adapter.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/objects.h>
#include <vdkruntime/kernel/objects_critical_section.h>
#include <vdkruntime/kernel/status.h>
#include <vdkruntime/kernel/threads.h>

#include "export_families.h"

namespace vdk::kernel {

namespace {

// The kernel time-out a guest LARGE_INTEGER pointer names (null: forever).
WaitTimeout KernelTimeout(GuestPtr<be_s64> timeout) {
  if (!timeout) return kWaitForever;
  // The value is read into a host integer first, because TimeoutFromInterval takes a pointer to
  // one and the guest's copy is big-endian.
  const int64_t interval = *timeout;
  return TimeoutFromInterval(&interval);
}

// The handles of a guest array, or nothing for a count out of range.
std::optional<std::vector<uint32_t>> ReadHandles(uint32_t count, GuestPtr<be_u32> handles) {
  // The count is checked before the vector is sized, so a guest value cannot ask for an
  // arbitrarily large allocation.
  if (count == 0 || count > kMaxWaitObjects || !handles) return std::nullopt;
  std::vector<uint32_t> out(count);
  // The wait works on this host-order copy, so guest writes to the array after this loop do not
  // change what is waited for.
  for (uint32_t i = 0; i < count; ++i)
    out[i] = handles[static_cast<int32_t>(i)];
  return out;
}

// A wrapper-level wait's result from the kernel status, setting the last error on failure.
uint32_t WrapperWaitResult(uint32_t status) {
  // Running out of time is not a failure: it is mapped before the error test and leaves the last
  // error as it was.
  if (status == kStatusTimeout) return kWaitTimeout;
  if (IsErrorStatus(status)) {
    // Every error status other than an invalid handle is reported as an invalid parameter.
    SetLastError(status == kStatusInvalidHandle ? kErrorInvalidHandle : kErrorInvalidParameter);
    return kWaitFailed;
  }
  return status;  // kWaitObject0 + index
}

// Gives the guest 1 or 0. The error is stored only on failure, so a successful call keeps the
// earlier last error.
uint32_t WrapperBool(bool ok, uint32_t error) {
  if (!ok) SetLastError(error);
  return ok ? 1 : 0;
}

// Returns 0 when the table has no free slot. The event is then destroyed at once, as the table
// would have held its only lasting reference.
uint32_t CreateEventObject(bool manual, bool signalled) {
  return HandleTable::Get().Insert(
      std::make_shared<Event>(manual ? Event::Reset::kManual : Event::Reset::kAuto, signalled));
}

}  // namespace

// The kernel-level form has to return a status, and it is success for every input.
uint32_t RtlInitializeCriticalSectionAndSpinCount(uint32_t cs, uint32_t spin_count) {
  InitializeCriticalSectionAndSpinCount(cs, spin_count);
  return kStatusSuccess;
}

uint32_t NtCreateEvent(GuestPtr<be_u32> handle_out, uint32_t /*attributes*/, uint32_t event_type,
                       uint32_t initial_state) {
  // Both checks come before the event is made, so a refused call leaves no open handle behind that
  // the guest could not name.
  if (!handle_out || event_type > kSynchronizationEvent) return kStatusInvalidParameter;
  // kNotificationEvent gives a manual-reset event; the other accepted type gives an auto-reset
  // one. Any nonzero initial state counts as signalled.
  const uint32_t handle = CreateEventObject(event_type == kNotificationEvent, initial_state != 0);
  if (handle == 0) return kStatusInsufficientResources;
  *handle_out = handle;
  return kStatusSuccess;
}

uint32_t NtSetEvent(uint32_t handle, GuestPtr<be_s32> previous_state_out) {
  // The shared_ptr keeps the event alive for the whole call, even if another thread closes the
  // handle meanwhile.
  std::shared_ptr<Event> event = HandleTable::Get().Lookup<Event>(handle);
  if (!event) return kStatusInvalidHandle;
  const bool previous = event->Set();
  if (previous_state_out) *previous_state_out = previous ? 1 : 0;
  return kStatusSuccess;
}

uint32_t NtClearEvent(uint32_t handle) {
  std::shared_ptr<Event> event = HandleTable::Get().Lookup<Event>(handle);
  if (!event) return kStatusInvalidHandle;
  event->Clear();
  return kStatusSuccess;
}

uint32_t NtWaitForSingleObjectEx(uint32_t handle, uint32_t /*wait_mode*/, uint32_t /*alertable*/,
                                 GuestPtr<be_s64> timeout) {
  // The wait mode and the alertable flag have no effect; the status of the wait goes back
  // unchanged.
  return WaitForHandle(handle, KernelTimeout(timeout));
}

uint32_t NtWaitForMultipleObjectsEx(uint32_t count, GuestPtr<be_u32> handles, uint32_t wait_type,
                                    uint32_t /*wait_mode*/, uint32_t /*alertable*/,
                                    GuestPtr<be_s64> timeout) {
  std::optional<std::vector<uint32_t>> list = ReadHandles(count, handles);
  // The type is range-checked before the cast, so WaitForHandles does not receive a value above
  // kAny.
  if (!list || wait_type > static_cast<uint32_t>(WaitType::kAny)) return kStatusInvalidParameter;
  return WaitForHandles(*list, static_cast<WaitType>(wait_type), KernelTimeout(timeout));
}

// Only this handle goes away. The object lives on while a duplicate handle or a running call still
// refers to it.
uint32_t NtClose(uint32_t handle) {
  return HandleTable::Get().Close(handle) ? kStatusSuccess : kStatusInvalidHandle;
}

uint32_t NtDuplicateObject(uint32_t source, GuestPtr<be_u32> target_out, uint32_t options) {
  const uint32_t target = HandleTable::Get().Duplicate(source);
  // A zero target stands for an unknown source as well as a full table, and both give the same
  // status.
  if (target == 0) return kStatusInvalidHandle;
  // The source is closed only after the duplicate exists, so the object keeps a reference
  // throughout and a failed duplication leaves the source open. A current-thread pseudo-handle has
  // no table entry, so closing it here changes nothing.
  if (options & kDuplicateCloseSource) HandleTable::Get().Close(source);
  if (target_out) *target_out = target;
  return kStatusSuccess;
}

// A reference is simply one more handle to the same object, not an address. The value written to
// out has to go to ObDereferenceObject later, or the table keeps the object alive.
uint32_t ObReferenceObjectByHandle(uint32_t handle, uint32_t /*object_type*/,
                                   GuestPtr<be_u32> out) {
  const uint32_t reference = HandleTable::Get().Duplicate(handle);
  if (reference == 0) return kStatusInvalidHandle;
  if (out) *out = reference;
  return kStatusSuccess;
}

// Drops the reference by closing its handle; a value the table does not know is ignored.
void ObDereferenceObject(uint32_t object) {
  HandleTable::Get().Close(object);
}

// The name is not looked up, so two calls with the same name make two separate events.
uint32_t CreateEvent(uint32_t /*attributes*/, uint32_t manual_reset, uint32_t initial_state,
                     uint32_t /*name*/) {
  const uint32_t handle = CreateEventObject(manual_reset != 0, initial_state != 0);
  if (handle == 0) SetLastError(kErrorNotEnoughMemory);
  return handle;
}

uint32_t SetEvent(uint32_t handle) {
  // The null pointer means no previous state is written. An unknown handle is the only way
  // NtSetEvent fails, which is why one fixed error code is enough.
  return WrapperBool(NtSetEvent(handle, GuestPtr<be_s32>()) == kStatusSuccess, kErrorInvalidHandle);
}

uint32_t ResetEvent(uint32_t handle) {
  return WrapperBool(NtClearEvent(handle) == kStatusSuccess, kErrorInvalidHandle);
}

uint32_t WaitForSingleObjectEx(uint32_t handle, uint32_t milliseconds, uint32_t /*alertable*/) {
  return WrapperWaitResult(WaitForHandle(handle, TimeoutFromMilliseconds(milliseconds)));
}

uint32_t WaitForSingleObject(uint32_t handle, uint32_t milliseconds) {
  return WaitForSingleObjectEx(handle, milliseconds, 0);
}

uint32_t WaitForMultipleObjectsEx(uint32_t count, GuestPtr<be_u32> handles, uint32_t wait_all,
                                  uint32_t milliseconds, uint32_t /*alertable*/) {
  std::optional<std::vector<uint32_t>> list = ReadHandles(count, handles);
  // A bad count or a null array takes the same path as a failed wait: the last error becomes
  // kErrorInvalidParameter and the result is kWaitFailed.
  if (!list) return WrapperWaitResult(kStatusInvalidParameter);
  return WrapperWaitResult(WaitForHandles(*list, wait_all ? WaitType::kAll : WaitType::kAny,
                                          TimeoutFromMilliseconds(milliseconds)));
}

uint32_t WaitForMultipleObjects(uint32_t count, GuestPtr<be_u32> handles, uint32_t wait_all,
                                uint32_t milliseconds) {
  return WaitForMultipleObjectsEx(count, handles, wait_all, milliseconds, 0);
}

uint32_t CloseHandle(uint32_t handle) {
  return WrapperBool(HandleTable::Get().Close(handle), kErrorInvalidHandle);
}

uint32_t DuplicateHandle(uint32_t /*source_process*/, uint32_t source, uint32_t /*target_process*/,
                         GuestPtr<be_u32> target_out, uint32_t /*access*/, uint32_t /*inherit*/,
                         uint32_t options) {
  // The process handles, access and inherit arguments are ignored; any failure is reported as an
  // invalid handle.
  return WrapperBool(NtDuplicateObject(source, target_out, options) == kStatusSuccess,
                     kErrorInvalidHandle);
}

// This constant has no table entry: LookupObject resolves it to whichever thread makes the lookup.
// Handed to another thread it names that other thread, while duplicating it gives a real handle to
// the caller.
uint32_t GetCurrentThread() {
  return kCurrentThreadHandle;
}

uint32_t GetCurrentProcess() {
  return kCurrentProcessHandle;
}

}  // namespace vdk::kernel

// Apart from the spin-count form, the critical-section names bind straight to the shared
// functions; the others bind to the adapters above.
VDK_DEFINE_EXPORT(RtlInitializeCriticalSection, vdk::kernel::InitializeCriticalSection)
VDK_DEFINE_EXPORT(RtlInitializeCriticalSectionAndSpinCount,
                  vdk::kernel::RtlInitializeCriticalSectionAndSpinCount)
VDK_DEFINE_EXPORT(RtlEnterCriticalSection, vdk::kernel::EnterCriticalSection)
VDK_DEFINE_EXPORT(RtlLeaveCriticalSection, vdk::kernel::LeaveCriticalSection)
VDK_DEFINE_EXPORT(RtlTryEnterCriticalSection, vdk::kernel::TryEnterCriticalSection)
VDK_DEFINE_EXPORT(NtCreateEvent, vdk::kernel::NtCreateEvent)
VDK_DEFINE_EXPORT(NtSetEvent, vdk::kernel::NtSetEvent)
VDK_DEFINE_EXPORT(NtClearEvent, vdk::kernel::NtClearEvent)
VDK_DEFINE_EXPORT(NtWaitForSingleObjectEx, vdk::kernel::NtWaitForSingleObjectEx)
VDK_DEFINE_EXPORT(NtWaitForMultipleObjectsEx, vdk::kernel::NtWaitForMultipleObjectsEx)
VDK_DEFINE_EXPORT(NtClose, vdk::kernel::NtClose)
VDK_DEFINE_EXPORT(NtDuplicateObject, vdk::kernel::NtDuplicateObject)
VDK_DEFINE_EXPORT(ObReferenceObjectByHandle, vdk::kernel::ObReferenceObjectByHandle)
VDK_DEFINE_EXPORT(ObDereferenceObject, vdk::kernel::ObDereferenceObject)
VDK_DEFINE_EXPORT(CreateEvent, vdk::kernel::CreateEvent)
VDK_DEFINE_EXPORT(SetEvent, vdk::kernel::SetEvent)
VDK_DEFINE_EXPORT(ResetEvent, vdk::kernel::ResetEvent)
VDK_DEFINE_EXPORT(WaitForSingleObject, vdk::kernel::WaitForSingleObject)
VDK_DEFINE_EXPORT(WaitForSingleObjectEx, vdk::kernel::WaitForSingleObjectEx)
VDK_DEFINE_EXPORT(WaitForMultipleObjects, vdk::kernel::WaitForMultipleObjects)
VDK_DEFINE_EXPORT(WaitForMultipleObjectsEx, vdk::kernel::WaitForMultipleObjectsEx)
VDK_DEFINE_EXPORT(CloseHandle, vdk::kernel::CloseHandle)
VDK_DEFINE_EXPORT(DuplicateHandle, vdk::kernel::DuplicateHandle)
VDK_DEFINE_EXPORT(GetCurrentThread, vdk::kernel::GetCurrentThread)
VDK_DEFINE_EXPORT(GetCurrentProcess, vdk::kernel::GetCurrentProcess)

namespace vdk::kernel {

// Each entry relies on the VDK_DEFINE_EXPORT of the same name above, so a new export is added in
// both places.
std::vector<Export> ObjectExports() {
  return {
      VDK_EXPORT_ENTRY(RtlInitializeCriticalSection),
      VDK_EXPORT_ENTRY(RtlInitializeCriticalSectionAndSpinCount),
      VDK_EXPORT_ENTRY(RtlEnterCriticalSection),
      VDK_EXPORT_ENTRY(RtlLeaveCriticalSection),
      VDK_EXPORT_ENTRY(RtlTryEnterCriticalSection),
      VDK_EXPORT_ENTRY(NtCreateEvent),
      VDK_EXPORT_ENTRY(NtSetEvent),
      VDK_EXPORT_ENTRY(NtClearEvent),
      VDK_EXPORT_ENTRY(NtWaitForSingleObjectEx),
      VDK_EXPORT_ENTRY(NtWaitForMultipleObjectsEx),
      VDK_EXPORT_ENTRY(NtClose),
      VDK_EXPORT_ENTRY(NtDuplicateObject),
      VDK_EXPORT_ENTRY(ObReferenceObjectByHandle),
      VDK_EXPORT_ENTRY(ObDereferenceObject),
      VDK_EXPORT_ENTRY(CreateEvent),
      VDK_EXPORT_ENTRY(SetEvent),
      VDK_EXPORT_ENTRY(ResetEvent),
      VDK_EXPORT_ENTRY(WaitForSingleObject),
      VDK_EXPORT_ENTRY(WaitForSingleObjectEx),
      VDK_EXPORT_ENTRY(WaitForMultipleObjects),
      VDK_EXPORT_ENTRY(WaitForMultipleObjectsEx),
      VDK_EXPORT_ENTRY(CloseHandle),
      VDK_EXPORT_ENTRY(DuplicateHandle),
      VDK_EXPORT_ENTRY(GetCurrentThread),
      VDK_EXPORT_ENTRY(GetCurrentProcess),
  };
}

}  // namespace vdk::kernel
