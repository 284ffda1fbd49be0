// The records of an instance's framework root that live in this layer, as they lie in guest memory
// (big-endian, 32-bit guest pointers): the per-thread call scopes and their registry. The root
// itself is remote_calls/remote_calls_root_records.h's FrameworkRoot (its auxiliary object is the
// registry).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::connection_manager {

// One call scope a thread has pushed: three words the pusher gives meaning to (the framework only
// stores and returns them) and an owned copy of a text.
struct ThreadScope {
  vdk::be_u32 first;
  vdk::be_u32 second;
  strings::FrameworkString text;
  vdk::be_u32 fourth;
};
VDK_RECORD_SIZE(ThreadScope, 16);
VDK_RECORD_OFFSET(ThreadScope, text, 8);
VDK_RECORD_OFFSET(ThreadScope, fourth, 12);

// An element of the registry's scope map (in its tree node at strings::kTreeElement): the thread's
// identifier and its list of ThreadScope, the front being the innermost scope.
struct ThreadScopeMapElement {
  vdk::be_u32 thread_id;
  strings::LinkedList scopes;
};
VDK_RECORD_SIZE(ThreadScopeMapElement, 12);
VDK_RECORD_OFFSET(ThreadScopeMapElement, scopes, 4);

// The registry of one framework instance: a tracked object (its class, two link words), the
// template list every thread's list starts as, the lock (a critical section's holder) that guards
// the map, and the map from thread identifier to scope list.
struct ThreadScopeRegistry {
  core_runtime::TrackedObject base;
  strings::LinkedList template_scopes;
  vdk::be_u32 lock;
  strings::OrderedTree scopes_by_thread;
};
VDK_RECORD_SIZE(ThreadScopeRegistry, 32);
VDK_RECORD_OFFSET(ThreadScopeRegistry, template_scopes, 12);
VDK_RECORD_OFFSET(ThreadScopeRegistry, lock, 20);
VDK_RECORD_OFFSET(ThreadScopeRegistry, scopes_by_thread, 24);

}  // namespace tavo::online::connection_manager
