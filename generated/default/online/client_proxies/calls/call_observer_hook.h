// The call observer: one process-wide object (of a class derived from the call observer hook)
// that the request path tells when a request starts and, when the observer asks for it, when it
// ended on a connection (request_serving.h). Constructing a hook installs it, replacing any
// earlier one without telling it; destroying any hook removes whatever is installed. The
// installed pointer is read and written only under the master lock of the current framework
// root's core (skipped while framework locking is disabled) and forgotten by a framework reset.
//
// The hook's class: slots 0 and 1 the destructor slots of its base interface (0 deleting, 1 the
// plain destructor), then the derived observer's operations: 2 request start (hook), 3 request
// end (hook, connection), 4 whether it wants the end (hook) -> bool. The hook class leaves 2 to 4
// empty. Its base interface is the data-less InterfaceBaseA (protocol_types/small_types/holder_factory.h).
//
// The calling thread's instance number is serialisation::GetCurrentInstanceNumber
// (singleton_tables.h): the one accessor every class's table uses.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::client_proxies {

inline constexpr vdk::own::Block kCallObserverMethods = MethodRun(52, MethodGroup::kTasks);

enum CallObserverSlot : uint32_t {
  kCallObserverDeleteSlot = 0,        // (hook, flags) -> hook
  kCallObserverDestroySlot = 1,       // (hook)
  kCallObserverRequestStartSlot = 2,  // (hook)
  kCallObserverRequestEndSlot = 3,    // (hook, connection)
  kCallObserverWantsEndSlot = 4,      // (hook) -> bool
  kCallObserverSlotCount = 5,
};

// DeleteCallObserverHook(hook, flags) -> hook. Entries 2 to 47 of the run are free; 48 to 63 are
// for tests.
inline constexpr vdk::guest::Entry<kCallObserverMethods.Address(0),
                                   uint32_t(uint32_t hook, uint32_t flags)>
    kDeleteCallObserverHookEntry;
// DestroyCallObserverHook(hook).
inline constexpr vdk::guest::Entry<kCallObserverMethods.Address(1), void(uint32_t hook)>
    kDestroyCallObserverHookEntry;

uint32_t CallObserverHookTable();

// The hook's class installed, then, under the master lock, the hook made the installed observer.
// Returns the hook.
uint32_t ConstructCallObserverHook(uint32_t hook);
// The hook's class back; under the master lock no observer installed (whichever it was); the base
// interface's class back.
void DestroyCallObserverHook(uint32_t hook);
// Slot 0: DestroyCallObserverHook, then the object freed on flags bit 0. Returns the hook.
uint32_t DeleteCallObserverHook(uint32_t hook, uint32_t flags);

// The installed observer, 0 for none.
uint32_t InstalledCallObserver();

// Under the master lock: the installed observer's slot 2; nothing without one.
void NotifyRequestStart();
// Under the master lock: when an observer is installed and its slot 4 answers true, its slot 3
// with the connection.
void NotifyRequestEnd(uint32_t connection);

}  // namespace tavo::online::client_proxies
