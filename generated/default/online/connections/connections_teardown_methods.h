// The method entries of the object-teardown and timed-call topics: the run of
// subsystem 49 that the time-and-numbers group takes (online_methods.h), numbered here once.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connections {

inline constexpr vdk::own::Block kTeardownMethods = MethodRun(49, MethodGroup::kTimeAndNumbers);

// Slot 0 of the owned-object map's class (its deleting destructor, bound by its owner).
inline constexpr vdk::guest::Entry<kTeardownMethods.Address(0),
                                   uint32_t(uint32_t map, uint32_t flags)>
    kDeleteOwnedObjectMapEntry;
// Slot 0 of the list holder's class.
inline constexpr vdk::guest::Entry<kTeardownMethods.Address(1),
                                   uint32_t(uint32_t holder, uint32_t flags)>
    kDeleteListHolderEntry;
// Step functions a timed call operation's step record names (timed_call_steps.h; the next-step
// arming is the endpoint-list job's kArmNextCallStepEntry).
inline constexpr vdk::guest::Entry<kTeardownMethods.Address(2), void(uint32_t operation)>
    kCancelOperationCallEntry;
inline constexpr vdk::guest::Entry<kTeardownMethods.Address(4), void(uint32_t operation)>
    kFailCallOnTimeoutEntry;

}  // namespace tavo::online::connections
