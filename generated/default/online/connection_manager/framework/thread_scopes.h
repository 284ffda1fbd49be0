// Per-thread call scopes (connection_manager_root_records.h): the protocol layer pushes a scope
// before it starts a call and pops it afterwards, and code further down reads the innermost scope
// of the calling thread. Each framework instance keeps them in the ThreadScopeRegistry of its root:
// one list per thread, keyed by the thread's identifier, made on the thread's first use as a copy
// of the registry's template list, and dropped when the thread ends (the registry is a tracked
// object: its thread-exit operation forgets the ending thread's list) or with the registry.
//
// The map is read and changed only under the registry's lock; each thread's list is changed only
// by that thread. Texts are owned copies (category 9), nodes category 7.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connection_manager {

// The methods of the root and its registry (0 to 7): see framework_root.h for the root's.
inline constexpr vdk::own::Block kRootMethods = MethodRun(50, MethodGroup::kAsyncAndInstances);

// The registry's slots: 0 its deleting destructor, 1 the exit report (nothing to report), 2 the
// thread-exit operation (ForgetCurrentThreadScope).
inline constexpr vdk::guest::Entry<kRootMethods.Address(1), uint32_t(uint32_t, uint32_t)>
    kDeleteThreadScopeRegistryEntry;
inline constexpr vdk::guest::Entry<kRootMethods.Address(2), void(uint32_t)>
    kThreadScopeRegistryExitReportEntry;
inline constexpr vdk::guest::Entry<kRootMethods.Address(3), void(uint32_t)>
    kThreadScopeRegistryThreadEndEntry;
uint32_t ThreadScopeRegistryTable();

// --- The registry ---------------------------------------------------------------------------

// Builds the registry in `registry` (32 bytes): the tracked-object base (listed while tracking is
// on), its class, a copy of `template_list` (a LinkedList of ThreadScope; 0 for none), its lock
// and an empty map, then the calling thread's list. Returns the registry.
uint32_t ConstructThreadScopeRegistry(uint32_t registry, uint32_t template_list);
// ConstructThreadScopeRegistry with an empty template. Returns the registry.
uint32_t CreateDefaultThreadScopeRegistry(uint32_t registry);
// Every thread's list and the map emptied under the lock, the map's head, the lock and the
// template given back; the tracked-object base taken off the list. The map's draining under the
// lock is also `DrainPendingList`.
void DestroyThreadScopeRegistry(uint32_t registry);
inline void DestroyThreadScopeRegistryEntry(uint32_t registry) {
  DestroyThreadScopeRegistry(registry);
}
// Slot 0: DestroyThreadScopeRegistry, then with bit 0 of flags the block goes back (category 3).
uint32_t DeleteThreadScopeRegistry(uint32_t registry, uint32_t flags);
// Under the lock: the calling thread's list (and its map entry) dropped when it has one.
void ForgetCurrentThreadScope(uint32_t registry);

// --- The calling thread's scopes ------------------------------------------------------------

// The calling thread's list (a LinkedList of ThreadScope), made from the template on first use.
// 0 only when the map refuses the entry (a damaged map): every operation then acts on nothing.
uint32_t GetThreadScopeList(uint32_t registry);
// A new innermost scope {first, second, copy of the text at `text` (a FrameworkString; 0, a null
// string, or characters that do not end in guest memory: a null text), fourth}. Also ScopeListPush, which the protocol layer's scope guard
// calls on its root's registry.
void PushThreadScope(uint32_t registry, uint32_t first, uint32_t second, uint32_t fourth,
                     uint32_t text);
// The innermost scope dropped (also ScopeListPop); an empty list is left as it is.
void PopThreadScope(uint32_t registry);
// The innermost scope's words, 0 when the list is empty.
uint32_t CurrentScopeFirst(uint32_t registry);
uint32_t CurrentScopeSecond(uint32_t registry);
uint32_t CurrentScopeFourth(uint32_t registry);
// `out` (a FrameworkString, overwritten) = a copy of the innermost scope's text, or the empty
// text. Returns `out`.
uint32_t CurrentScopeText(uint32_t out, uint32_t registry);

// The same for the calling thread's instance: its live root's registry (GetRootAuxObject); 0 or
// the empty text without a live root or registry.
uint32_t GetCallScopeFirst();
uint32_t GetCallScopeSecond();
uint32_t GetCallScopeText(uint32_t out);

}  // namespace tavo::online::connection_manager
