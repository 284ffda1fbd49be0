// Exports of the kernel-object family: critical sections, events, waits and handles. Each export
// is a guest function `__imp__` + name; its typed core in vdk::kernel takes the same arguments.
//
// Kernel-level services return NTSTATUS (status.h); the wrapper-level ones return what their
// console wrappers do (a handle or 0, BOOL 1/0, the wait results) and set the last error on
// failure. Alertable waits are accepted but no asynchronous procedure call ever arrives.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/ppc/context.h>

namespace vdk::kernel {

// Kernel event types (NtCreateEvent).
inline constexpr uint32_t kNotificationEvent = 0;     // manual reset
inline constexpr uint32_t kSynchronizationEvent = 1;  // auto reset
// DuplicateHandle option: close the source handle.
inline constexpr uint32_t kDuplicateCloseSource = 1;

uint32_t RtlInitializeCriticalSectionAndSpinCount(uint32_t cs, uint32_t spin_count);

uint32_t NtCreateEvent(GuestPtr<be_u32> handle_out, uint32_t attributes, uint32_t event_type,
                       uint32_t initial_state);
uint32_t NtSetEvent(uint32_t handle, GuestPtr<be_s32> previous_state_out);
uint32_t NtClearEvent(uint32_t handle);
// Time-outs: null waits forever; negative 100-ns units relative; positive an absolute time.
uint32_t NtWaitForSingleObjectEx(uint32_t handle, uint32_t wait_mode, uint32_t alertable,
                                 GuestPtr<be_s64> timeout);
// wait_type: 0 all, 1 any.
uint32_t NtWaitForMultipleObjectsEx(uint32_t count, GuestPtr<be_u32> handles, uint32_t wait_type,
                                    uint32_t wait_mode, uint32_t alertable,
                                    GuestPtr<be_s64> timeout);
uint32_t NtClose(uint32_t handle);
uint32_t NtDuplicateObject(uint32_t source, GuestPtr<be_u32> target_out, uint32_t options);
// The object "pointer" is a reference value of the handle table that keeps the object alive until
// ObDereferenceObject; KeSetBasePriorityThread and KeSetAffinityThread take it (or a handle).
uint32_t ObReferenceObjectByHandle(uint32_t handle, uint32_t object_type, GuestPtr<be_u32> out);
void ObDereferenceObject(uint32_t object);

uint32_t CreateEvent(uint32_t attributes, uint32_t manual_reset, uint32_t initial_state,
                     uint32_t name);
uint32_t SetEvent(uint32_t handle);
uint32_t ResetEvent(uint32_t handle);
uint32_t WaitForSingleObject(uint32_t handle, uint32_t milliseconds);
uint32_t WaitForSingleObjectEx(uint32_t handle, uint32_t milliseconds, uint32_t alertable);
uint32_t WaitForMultipleObjects(uint32_t count, GuestPtr<be_u32> handles, uint32_t wait_all,
                                uint32_t milliseconds);
uint32_t WaitForMultipleObjectsEx(uint32_t count, GuestPtr<be_u32> handles, uint32_t wait_all,
                                  uint32_t milliseconds, uint32_t alertable);
uint32_t CloseHandle(uint32_t handle);
uint32_t DuplicateHandle(uint32_t source_process, uint32_t source, uint32_t target_process,
                         GuestPtr<be_u32> target_out, uint32_t access, uint32_t inherit,
                         uint32_t options);
uint32_t GetCurrentThread();
uint32_t GetCurrentProcess();

}  // namespace vdk::kernel

// Critical sections (cores in objects_critical_section.h).
void __imp__RtlInitializeCriticalSection(vdk::PPCContext& ctx, uint8_t* base);
void __imp__RtlInitializeCriticalSectionAndSpinCount(vdk::PPCContext& ctx, uint8_t* base);
void __imp__RtlEnterCriticalSection(vdk::PPCContext& ctx, uint8_t* base);
void __imp__RtlLeaveCriticalSection(vdk::PPCContext& ctx, uint8_t* base);
void __imp__RtlTryEnterCriticalSection(vdk::PPCContext& ctx, uint8_t* base);
// Kernel events, waits and handles.
void __imp__NtCreateEvent(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NtSetEvent(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NtClearEvent(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NtWaitForSingleObjectEx(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NtWaitForMultipleObjectsEx(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NtClose(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NtDuplicateObject(vdk::PPCContext& ctx, uint8_t* base);
void __imp__ObReferenceObjectByHandle(vdk::PPCContext& ctx, uint8_t* base);
void __imp__ObDereferenceObject(vdk::PPCContext& ctx, uint8_t* base);
// Wrapper-level events, waits and handles.
void __imp__CreateEvent(vdk::PPCContext& ctx, uint8_t* base);
void __imp__SetEvent(vdk::PPCContext& ctx, uint8_t* base);
void __imp__ResetEvent(vdk::PPCContext& ctx, uint8_t* base);
void __imp__WaitForSingleObject(vdk::PPCContext& ctx, uint8_t* base);
void __imp__WaitForSingleObjectEx(vdk::PPCContext& ctx, uint8_t* base);
void __imp__WaitForMultipleObjects(vdk::PPCContext& ctx, uint8_t* base);
void __imp__WaitForMultipleObjectsEx(vdk::PPCContext& ctx, uint8_t* base);
void __imp__CloseHandle(vdk::PPCContext& ctx, uint8_t* base);
void __imp__DuplicateHandle(vdk::PPCContext& ctx, uint8_t* base);
void __imp__GetCurrentThread(vdk::PPCContext& ctx, uint8_t* base);
void __imp__GetCurrentProcess(vdk::PPCContext& ctx, uint8_t* base);
