// Function threads started with their run target, and the process-wide priority shuffler: a
// function thread whose body is the core runtime's priority randomiser
// (core_runtime/threads/priority_randomiser.h: the shuffling routine, registration and removal of
// the threads it serves). The shuffler's record is core_runtime::PriorityRandomiserRecord; its
// class has the deleting destructor in slot 0 and the function binding's Run in slot 1. At most
// one exists, in PriorityRandomiserInstance (the global pointer; also CreatePriorityRandomiser
// for GetPriorityShuffler and DestroyPriorityRandomiser for DestroyPriorityShuffler).
//
// Priorities on this host: the randomiser gives 0 (normal) or 1 (above normal) through the
// runtime's SetThreadPriority, which records the value for the guest's queries and has no
// scheduling effect on the host thread (docs/platform/threads.md).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/connections/core/worker_pool.h"

namespace tavo::online::connections {

inline constexpr vdk::guest::Entry<kWorkerMethods.Address(8), uint32_t(uint32_t, uint32_t)>
    kPriorityShufflerDeleteEntry;
// The shuffler's function: (shuffler, extra word) -> 0, the randomiser's body.
inline constexpr vdk::guest::Entry<kWorkerMethods.Address(9), uint32_t(uint32_t, uint32_t)>
    kShuffleThreadPrioritiesEntry;

// The shuffler thread's name.
inline constexpr const char* kPriorityShufflerName = "framework priority shuffler";
// How long the destruction's first join waits for the shuffler's thread.
inline constexpr uint32_t kShufflerJoinMs = 1000;

// Stores the function thread's run target (shared_objects::FunctionThread: entry at +28, called
// with the argument at +32 and the extra word at +36; the flag byte at +40) and starts it; the
// start's result (false, kSystemErrorWrongState, when it was started before).
bool StartFunctionThread(uint32_t thread, uint32_t argument, uint32_t entry, uint32_t extra,
                         uint8_t flag);

uint32_t PriorityShufflerTable();
// Makes the shuffler (category 3, 1096 bytes) and publishes it when there is none; a second call
// makes nothing. A refused block leaves none (logged). Of callers on several threads that all
// found none, the first to publish wins; the others' shufflers are deleted again.
void GetPriorityShuffler();
// The function-thread base named kPriorityShufflerName, the shuffler's class, its lock (tag
// 0x40000000), argument the shuffler itself, extra word 0, function the randomiser's body, flag
// byte 1, stop byte 0, no threads; then the thread is started.
void ConstructPriorityShuffler(uint32_t shuffler);
// A started shuffler gets its stop byte set and its body woken, then is joined within
// kShufflerJoinMs (a failed join reports kSystemErrorWaitExpired) and, when that fails, within the
// join limit. A thread that still has not ended keeps the object (false, logged): it is never
// freed under its running thread. Otherwise the lock's storage goes back (category 8) and the
// base is destroyed: true.
bool DestroyPriorityShuffler(uint32_t shuffler);
// DestroyPriorityShuffler, then with bit 0 of flags the object goes back (category 3) when it was
// destroyed. Returns the shuffler.
uint32_t DeletePriorityShufflerObject(uint32_t shuffler, uint32_t flags);
// The global pointer is cleared first (no registration reaches the shuffler after that), then the
// shuffler, when there was one, is deleted.
void DeletePriorityShuffler();

}  // namespace tavo::online::connections
