// Exports of the thread family: creation, suspension, priority and placement, exit codes, sleeps,
// the current thread's id and last error. Each export is a guest function `__imp__` + name; its
// typed core in vdk::kernel takes the same arguments.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/ppc/context.h>

namespace vdk::kernel {

// Creation flags: the kernel's (ExCreateThread) and the wrapper's (CreateThread) "suspended".
inline constexpr uint32_t kExCreateSuspended = 0x1;
inline constexpr uint32_t kCreateSuspended = 0x4;
// Hardware threads of the console (XSetThreadProcessor).
inline constexpr uint32_t kHardwareThreads = 6;

uint32_t ExCreateThread(GuestPtr<be_u32> handle_out, uint32_t stack_size,
                        GuestPtr<be_u32> thread_id_out, uint32_t startup, uint32_t entry,
                        uint32_t parameter, uint32_t flags);
// A handle, or 0 (last error set) on failure.
uint32_t CreateThread(uint32_t attributes, uint32_t stack_size, uint32_t entry, uint32_t parameter,
                      uint32_t flags, GuestPtr<be_u32> thread_id_out);
uint32_t NtResumeThread(uint32_t handle, GuestPtr<be_u32> previous_count_out);
uint32_t NtSuspendThread(uint32_t handle, GuestPtr<be_u32> previous_count_out);
// The previous suspend count, or 0xFFFFFFFF (-1) on failure.
uint32_t ResumeThread(uint32_t handle);
uint32_t SuspendThread(uint32_t handle);
// The thread argument is a handle or an ObReferenceObjectByHandle reference. Returns the previous
// priority.
int32_t KeSetBasePriorityThread(uint32_t thread, int32_t priority);
// The processor is the lowest set bit of the affinity mask; the previous mask goes to the out-word.
uint32_t KeSetAffinityThread(uint32_t thread, uint32_t affinity, GuestPtr<be_u32> previous_out);
uint32_t SetThreadPriority(uint32_t handle, int32_t priority);
int32_t GetThreadPriority(uint32_t handle);
// The previous hardware thread (0 until set), or 0xFFFFFFFF for a processor above 5 or a bad
// handle.
uint32_t XSetThreadProcessor(uint32_t handle, uint32_t processor);
uint32_t GetExitCodeThread(uint32_t handle, GuestPtr<be_u32> exit_code_out);
[[noreturn]] void ExitThread(uint32_t exit_code);
[[noreturn]] void ExTerminateThread(uint32_t exit_code);
uint32_t GetCurrentThreadId();
// interval: negative 100-ns units relative, positive an absolute system time.
uint32_t KeDelayExecutionThread(uint32_t wait_mode, uint32_t alertable, GuestPtr<be_s64> interval);
void Sleep(uint32_t milliseconds);
uint32_t SleepEx(uint32_t milliseconds, uint32_t alertable);
uint32_t NtYieldExecution();
uint32_t GetLastError();

}  // namespace vdk::kernel

void __imp__ExCreateThread(vdk::PPCContext& ctx, uint8_t* base);
void __imp__CreateThread(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NtResumeThread(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NtSuspendThread(vdk::PPCContext& ctx, uint8_t* base);
void __imp__ResumeThread(vdk::PPCContext& ctx, uint8_t* base);
void __imp__SuspendThread(vdk::PPCContext& ctx, uint8_t* base);
void __imp__KeSetBasePriorityThread(vdk::PPCContext& ctx, uint8_t* base);
void __imp__KeSetAffinityThread(vdk::PPCContext& ctx, uint8_t* base);
void __imp__SetThreadPriority(vdk::PPCContext& ctx, uint8_t* base);
void __imp__GetThreadPriority(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XSetThreadProcessor(vdk::PPCContext& ctx, uint8_t* base);
void __imp__GetExitCodeThread(vdk::PPCContext& ctx, uint8_t* base);
void __imp__ExitThread(vdk::PPCContext& ctx, uint8_t* base);
void __imp__ExTerminateThread(vdk::PPCContext& ctx, uint8_t* base);
void __imp__GetCurrentThreadId(vdk::PPCContext& ctx, uint8_t* base);
void __imp__KeDelayExecutionThread(vdk::PPCContext& ctx, uint8_t* base);
void __imp__Sleep(vdk::PPCContext& ctx, uint8_t* base);
void __imp__SleepEx(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NtYieldExecution(vdk::PPCContext& ctx, uint8_t* base);
void __imp__GetLastError(vdk::PPCContext& ctx, uint8_t* base);
void __imp__SetLastError(vdk::PPCContext& ctx, uint8_t* base);
