// The method entries of the foundation's state machines and lifecycle objects: the run of the
// foundation's block that the cipher-and-state-machines group takes (online_methods.h).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/foundation/machines/machines_records.h"
#include "online/online_methods.h"

namespace tavo::online::foundation {

inline constexpr vdk::own::Block kMachineMethods =
    MethodRun(42, MethodGroup::kCipherAndStateMachines);

// The deleting destructor shared by the event classes (base, signal and value events).
inline constexpr vdk::guest::Entry<kMachineMethods.Address(0),
                                   uint32_t(uint32_t object, uint32_t flags)>
    kEventDeletingDestructorEntry;
// The state machine base's deleting destructor.
inline constexpr vdk::guest::Entry<kMachineMethods.Address(1),
                                   uint32_t(uint32_t object, uint32_t flags)>
    kStateMachineDeletingDestructorEntry;
// The top state's handler: 0 for every event.
inline constexpr vdk::guest::Entry<kMachineMethods.Address(2), StateHandlerSignature>
    kStateMachineTopStateEntry;
// The default body of a lifecycle object's slot 14 (CanChangeState).
inline constexpr vdk::guest::Entry<kMachineMethods.Address(3),
                                   bool(uint32_t object, uint32_t new_state)>
    kLifecycleCanChangeStateDefaultEntry;

}  // namespace tavo::online::foundation
