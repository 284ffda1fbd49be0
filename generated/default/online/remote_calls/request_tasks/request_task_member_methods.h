// The method entries of the request tasks' small members: the cached object proxy's clone and the
// owner-settle task's default session-start step (the run of subsystem 54 that the small-members
// group takes, online_methods.h), numbered here once. Entries 48 to 61 are left to test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::own::Block kRequestTaskMemberMethods =
    MethodRun(54, MethodGroup::kSmallMembers);
inline constexpr uint32_t kFirstRequestTaskMemberTestEntry = 48;

// Slot 21 of the cached object proxy's class: (proxy) -> a new proxy of the class, or 0.
inline constexpr vdk::guest::Entry<kRequestTaskMemberMethods.Address(0), uint32_t(uint32_t)>
    kCloneCachedObjectProxyEntry;
// The owner-settle task's default session-start step (request_task_defaults.h).
inline constexpr vdk::guest::Entry<kRequestTaskMemberMethods.Address(1), void(uint32_t)>
    kStartHeldSessionStepEntry;

// Step descriptors: 0x53540Byy, yy the entry's index.
inline constexpr uint32_t kStartHeldSessionDescriptor = 0x53540B01;

}  // namespace tavo::online::remote_calls
