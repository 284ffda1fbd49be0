// The framework root of an instance (remote_calls/remote_calls_root_records.h): made by the
// instance's first AcquireFrameworkRoot, registered in slot 3 of the instance's singleton table,
// shared by reference counting (slots 1 and 2 are the reference-counted base's), and the owner of
// the instance's FrameworkCore, its pending-call table and its ThreadScopeRegistry (the root's
// auxiliary object, thread_scopes.h). The first construction fixes the framework's locking mode
// and installs the protocol data layer's allocation pair (json_allocation.h). The Release that
// brings the count to 0 destroys the root: its pending calls are given a bounded time to end
// (driven by the releasing thread when the core has no worker threads), one more update runs
// without workers, then the table, the core and the registry go and slot 3 is cleared.
//
// Lock order: the global lock before the core's master lock. ReleaseFrameworkRoot
// (serialisation/instances/singleton_tables.h) releases under the global lock.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/connection_manager/framework/thread_scopes.h"

namespace tavo::online::connection_manager {

// The application's framework configuration as the root reads it at construction. The defaults
// are this program's: no worker thread (the waiting thread drives the framework), thread-safe
// locking (the network thread, libcurl's callbacks and the game's threads all call in), every
// instance pumped by a waiter, and 30 s for the pending calls to end when the last root reference
// goes (-1 would wait without limit).
struct FrameworkRootConfiguration {
  bool start_worker_threads = false;
  bool thread_safe_locking = true;
  bool iterate_instances = true;
  int32_t shutdown_wait_ms = 30000;
};
FrameworkRootConfiguration GetFrameworkRootConfiguration();
// Takes effect at the next root construction (iterate_instances at once). A framework reset
// restores the defaults.
void SetFrameworkRootConfiguration(const FrameworkRootConfiguration& configuration);

// The root's slot 0, its deleting destructor.
inline constexpr vdk::guest::Entry<kRootMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kDeleteFrameworkRootEntry;
uint32_t FrameworkRootTable();

// The calling thread's instance root with one reference for the caller: the registered root with
// its count raised, else a new one (category 3) built by ConstructFrameworkRoot. 0 when the root's
// block is refused. Runs under the global lock; the caller leaves it again only while locking is
// on after the construction.
uint32_t AcquireFrameworkRoot();
// Builds the root in `root` (40 bytes) with the caller holding the global lock (unless locking is
// switched off): count 1, registration in slot 3 of the calling thread's instance, the locking
// mode from the configuration, the allocation pair, the core (master lock argument 8, a pool of
// its own, one worker thread when configured), the pending-call table and the registry. A member
// whose block is refused stays 0.
void ConstructFrameworkRoot(uint32_t root);
// Takes the root apart as described above; members that are 0 are skipped.
void DestroyFrameworkRoot(uint32_t root);
// Slot 0: DestroyFrameworkRoot, then with bit 0 of flags the block goes back (category 3).
uint32_t DeleteFrameworkRoot(uint32_t root, uint32_t flags);

// Whether the core's pool has running worker threads (its mode 0).
bool CoreHasWorkers(uint32_t core);

}  // namespace tavo::online::connection_manager
