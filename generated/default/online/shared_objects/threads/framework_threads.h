// The framework's thread objects (shared_objects_thread_records.h): the base every background
// thread of the framework derives from, its two-word variant, the function binding and the
// member-function binding, their start and their thread routine, the end-of-thread step, the
// join and the wait on an event set. Framework threads are guest-capable threads of the kernel
// (a context and a guest stack of their own) that run framework code only.
//
// A thread object's class has the deleting destructor in slot 0 and Run, the thread's body, in
// slot 1; Run sets the running byte before anything else. ThreadObjectStart creates the platform
// thread, stores its handle in the object's cell and lets it run; the new thread records its id,
// counts itself among the running threads, calls Run, sets the finished byte and ends with
// FrameworkThreadExit. JoinThread waits for the platform thread and closes its handle. The
// owner destroys the object after the join; the object never closes the handle itself.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::shared_objects {

inline constexpr vdk::own::Block kThreadMethods = MethodRun(47, MethodGroup::kSockets);

// Slots of the four classes and the thread routine, at addresses of our own.
inline constexpr vdk::guest::Entry<kThreadMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kThreadObjectDeleteEntry;
inline constexpr vdk::guest::Entry<kThreadMethods.Address(1), uint32_t(uint32_t)>
    kThreadObjectRunEntry;
inline constexpr vdk::guest::Entry<kThreadMethods.Address(2), uint32_t(uint32_t, uint32_t)>
    kPairThreadObjectDeleteEntry;
inline constexpr vdk::guest::Entry<kThreadMethods.Address(3), uint32_t(uint32_t, uint32_t)>
    kFunctionThreadDeleteEntry;
inline constexpr vdk::guest::Entry<kThreadMethods.Address(4), uint32_t(uint32_t)>
    kFunctionThreadRunEntry;
inline constexpr vdk::guest::Entry<kThreadMethods.Address(5), uint32_t(uint32_t, uint32_t)>
    kMethodThreadDeleteEntry;
inline constexpr vdk::guest::Entry<kThreadMethods.Address(6), uint32_t(uint32_t)>
    kMethodThreadRunEntry;
// The platform thread's entry: (thread object) -> exit code 0.
inline constexpr vdk::guest::Entry<kThreadMethods.Address(7), uint32_t(uint32_t)>
    kThreadObjectEntry;

inline constexpr uint32_t kThreadRunSlot = 1;

// --- Thread settings (each back to its default after a framework reset) ---------------------

// The guest stack a new thread gets (0 stands for the default).
inline constexpr uint32_t kThreadStackSize = 0x10000;
void SetFrameworkThreadStackSize(uint32_t bytes);
uint32_t FrameworkThreadStackSize();
// The priority a new thread object takes (0, the platform's normal priority).
inline constexpr uint32_t kDefaultThreadPriority = 0;
void SetDefaultFrameworkThreadPriority(uint32_t priority);
uint32_t DefaultFrameworkThreadPriority();
// The hardware thread new threads are placed on: 0 leaves them where the platform puts them;
// 1 to 5 places them (a larger value is refused, logged, and the setting kept).
inline constexpr uint32_t kDefaultThreadProcessor = 0;
void SetFrameworkThreadProcessor(uint32_t processor);
uint32_t FrameworkThreadProcessor();

// --- Classes and construction ---------------------------------------------------------------

uint32_t ThreadObjectTable();
uint32_t PairThreadObjectTable();
uint32_t FunctionThreadTable();
uint32_t MethodThreadTable();

// The base: its table, a copy of the name (the FrameworkString at `name`), a new handle cell
// (category 3) holding -1 (the field 0 when the cell could not be had: such an object cannot be
// started), thread id 0, the default priority setting, the start-requested, may-run and finished bytes
// 0, `user_value` stored. Returns the object.
uint32_t ThreadObjectInit(uint32_t object, uint32_t name, uint32_t user_value);
// The base's table, the cell freed (category 3) and the field cleared, the name's characters
// freed. The platform handle is not closed.
void ThreadObjectDestroy(uint32_t object);
// ThreadObjectDestroy, then with bit 0 of flags the object goes back (category 3). Returns it.
uint32_t ThreadObjectDeletingDestroy(uint32_t object, uint32_t flags);
// The base's body: sets the running byte. Returns 0.
uint32_t ThreadObjectRun(uint32_t object);

// The base with its own table and both pair words 0; the destructor puts the table back and
// destroys the base.
uint32_t PairThreadObjectInit(uint32_t object, uint32_t name, uint32_t user_value);
void PairThreadObjectDestroy(uint32_t object);
uint32_t PairThreadObjectDeletingDestroy(uint32_t object, uint32_t flags);

// The function binding: the base with its own table, function, context and argument 0 (the owner
// binds them before the start). Run sets the running byte, then calls function(context,
// argument) and returns its result. The deleting destructor puts its table back, destroys the
// base and with bit 0 of flags frees the object (category 3).
uint32_t FunctionThreadInit(uint32_t thread, uint32_t name, uint32_t user_value);
uint32_t FunctionThreadRun(uint32_t thread);
uint32_t DeleteFunctionThread(uint32_t thread, uint32_t flags);

// The member-function binding: the base with its own table, the method {0, 0} and the target 0;
// the argument and the flag byte are left for the creator. Run sets the running byte, then calls
// the method's code on target + adjustment with the argument (its result is returned, and
// ignored by the thread routine). The destructor puts the table back and destroys the base; the
// target is never touched. A method of code 0 is not called (logged): the thread just ends.
uint32_t MethodThreadInit(uint32_t thread, uint32_t name, uint32_t user_value);
uint32_t MethodThreadRun(uint32_t thread);
void MethodThreadDestroy(uint32_t thread);
uint32_t MethodThreadDeletingDestroy(uint32_t thread, uint32_t flags);
// The member-function thread is the same class under its other names.
inline constexpr auto ConstructMemberFunctionThread = &MethodThreadInit;
inline constexpr auto MemberFunctionThreadRun = &MethodThreadRun;
inline constexpr auto DestroyMemberFunctionThread = &MethodThreadDestroy;
inline constexpr auto DeleteMemberFunctionThread = &MethodThreadDeletingDestroy;

// --- Start, thread routine, end of thread ---------------------------------------------------

// Starts the object's thread: refused (false, kSystemErrorWrongState reported) when the object
// has no handle cell or its cell holds a handle already, even after the thread ended (starts of
// one object on two threads at once: one is refused, the cell's test and the handle's store
// are one step under a process-wide lock). Sets
// start-requested, clears running, creates the platform thread with the stack size setting
// (failure: kSystemErrorThreadNotCreated with the platform's error, start-requested cleared,
// false), stores its handle in the cell, places it on the processor setting (when not 0), gives
// it the object's priority, sets may-run and polls the running byte every 10 ms until Run has
// been entered or the thread has finished, for at most kThreadStartWaitMs (then logged). True
// once the thread exists.
bool ThreadObjectStart(uint32_t object);
// Also the worker thread's StartThread (with StartWorkerThread, the creation inside it).
inline constexpr auto FrameworkThreadStart = &ThreadObjectStart;
inline constexpr uint32_t kThreadStartWaitMs = 10000;
// The thread routine on the new thread: waits for may-run, stores the thread id, makes the
// object the thread's current framework thread, counts the thread as running, calls Run (slot
// 1), sets finished and runs FrameworkThreadExit. Returns 0.
// Also the worker thread's WorkerThreadEntry and RunWorkerThread.
uint32_t ThreadObjectMain(uint32_t object);

// The end-of-thread step on the ending thread: the running-thread count lowered by one under its
// lock (left before the walk), then every tracked object's thread-exit operation called under the
// tracked-object list's lock (nobody while tracking is off), then the thread's entries of the
// process-wide per-thread values dropped (also with tracking off).
void FrameworkThreadExit();
// The running-thread count (framework threads started and not yet ended) and its record.
uint32_t RunningThreadCount();
uint32_t RunningThreadCounterAddress();

// --- Join and event-set wait ----------------------------------------------------------------

// Waits up to `timeout_ms` (0xFFFFFFFF: the join limit, below) for the object's thread to end,
// then closes its handle and sets the cell to -1: true. A cell holding -1 (or no cell) answers
// true at once. A wait that ends otherwise reports kSystemErrorWaitExpired and answers false
// with the handle open; so does a join from the thread itself, which could never end, and a cell
// holding something that is not a thread's handle (neither waited on nor closed).
bool JoinThread(uint32_t object, uint32_t timeout_ms);
// What a join without a time-out waits at most before it gives up (logged), so a teardown never
// hangs on a thread that does not end. kDefaultJoinLimitMs at start and after a framework reset.
inline constexpr uint32_t kDefaultJoinLimitMs = 30000;
// A limit set above kMaxJoinLimitMs is cut to it, so no join without a time-out waits for ever.
inline constexpr uint32_t kMaxJoinLimitMs = 600000;
void SetJoinLimit(uint32_t limit_ms);
uint32_t JoinLimit();

// Waits up to `timeout_ms` for any event of the event set `set` (a slot event table); a
// signalled event whose slot holds no entry is passed over and the wait goes on. For an entry:
// the event of the entry's slot in the set is reset (an entry naming another set in its first
// word: the signalled event, the other set left alone), the entry stored at `out`, true. The
// events waited on are the set's count cut to the lengths of its handle and entry arrays. A
// time-out reports kSystemErrorWaitExpired, a failed wait kSystemErrorThreadNotCreated with the
// platform's last error, and both answer false with `out` unchanged; so do a set without events or
// entries, more than 64 events, and an index the platform answers outside the set.
bool WaitForAnyEvent(uint32_t set, uint32_t timeout_ms, uint32_t out);

// A thread object's progress byte at `address`, which the starting thread and the new thread share
// without a lock: read with acquire ordering (the internal header has the stores).
uint8_t LoadThreadByte(uint32_t address);

}  // namespace tavo::online::shared_objects
