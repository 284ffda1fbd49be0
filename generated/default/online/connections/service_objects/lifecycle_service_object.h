// The lifecycle service object (connections_service_object_records.h) the client-proxy layer
// builds with FrameworkNew: its construction, which starts its embedded lifecycle object at once
// and, with the register switch, has the manager's SharedSocket member register its type-8 stream.
// The object's destructor and other operations are the shared objects layer's.
//
// Its lifecycle part has nothing of its own to start or stop: the class answers its start and
// stop steps at once (done), asks nothing before a state change and allows the machine's default
// moves, so LifecycleStart takes it from Created to Running in one step.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connections {

inline constexpr vdk::own::Block kServiceObjectMethods =
    MethodRun(49, MethodGroup::kAllocationAndLocks);
// The lifecycle part's slots: requests and state changes that need nothing (8, 9 / 7), steps done
// at once (10 to 13), the default state moves (14) and uses always granted (15).
inline constexpr vdk::guest::Entry<kServiceObjectMethods.Address(0), void(uint32_t)>
    kServiceLifecycleRequestEntry;
inline constexpr vdk::guest::Entry<kServiceObjectMethods.Address(1), void(uint32_t, uint32_t)>
    kServiceLifecycleChangingEntry;
inline constexpr vdk::guest::Entry<kServiceObjectMethods.Address(2), uint32_t(uint32_t)>
    kServiceLifecycleStepEntry;
inline constexpr vdk::guest::Entry<kServiceObjectMethods.Address(3), uint32_t(uint32_t, uint32_t)>
    kServiceLifecycleCanChangeEntry;
inline constexpr vdk::guest::Entry<kServiceObjectMethods.Address(4), uint32_t(uint32_t, uint32_t)>
    kServiceLifecycleCanUseEntry;

uint32_t LifecycleServiceObjectTable();
uint32_t ServiceObjectLifecycleTable();

// Builds the object: its class, the lifecycle part (state Created, then started), a copy of the
// fixed name "lifecycle service", the words 0, the 16-bit word 2, an empty counted container, the
// four values, the calling thread's instance number (0 outside multi-instance mode); with the
// register switch set, the service host's manager (none without a host) asked for its SharedSocket
// member through its class, and SetSharedSocketRegistration(member, true). Returns the object.
uint32_t ConstructLifecycleServiceObject(uint32_t object, uint32_t value, uint32_t word,
                                         uint8_t byte, uint8_t register_switch);
// The client-proxy layer's construction values (value, 2, 1, 0).
inline constexpr uint32_t kProxyServiceWord = 2;
inline constexpr uint8_t kProxyServiceByte = 1;

}  // namespace tavo::online::connections
