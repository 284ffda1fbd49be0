// The method entries of the service host's topics (the host, its users, the platform hooks object
// and the network thread): the run of subsystem 50 that the objects-and-results group takes
// (online_methods.h), numbered here once.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connection_manager {

inline constexpr vdk::own::Block kServiceHostMethods =
    MethodRun(50, MethodGroup::kObjectsAndResults);

// The service host's class: slot 0 its deleting destructor; 1 and 2 the reference-counted base's.
inline constexpr vdk::guest::Entry<kServiceHostMethods.Address(0),
                                   uint32_t(uint32_t host, uint32_t flags)>
    kDeleteServiceHostEntry;
// The user's and the client's deleting destructors (slot 0 of their classes).
inline constexpr vdk::guest::Entry<kServiceHostMethods.Address(1),
                                   uint32_t(uint32_t user, uint32_t flags)>
    kDeleteServiceHostUserEntry;

// The platform hooks object's class. Slot 0 does nothing (the object is process-wide).
inline constexpr uint32_t kHooksStartSlot = 1;
inline constexpr uint32_t kHooksStopSlot = 2;
inline constexpr uint32_t kHooksCollectLocalAddressesSlot = 3;
inline constexpr uint32_t kHooksStartAttemptSlot = 4;
inline constexpr uint32_t kHooksHostAddressesSlot = 5;
inline constexpr vdk::guest::Entry<kServiceHostMethods.Address(8), uint32_t(uint32_t hooks)>
    kHooksDefaultStartEntry;
inline constexpr vdk::guest::Entry<kServiceHostMethods.Address(9), uint32_t(uint32_t hooks)>
    kHooksDefaultStopEntry;
// (hooks, out address list): the application's local addresses appended to the list.
inline constexpr vdk::guest::Entry<kServiceHostMethods.Address(10),
                                   uint32_t(uint32_t hooks, uint32_t addresses)>
    kHooksDefaultCollectLocalAddressesEntry;
// (hooks, call context, address, owner word): an attempt on the address that ends the call.
inline constexpr vdk::guest::Entry<kServiceHostMethods.Address(11),
                                   uint32_t(uint32_t hooks, uint32_t call, uint32_t address,
                                            uint32_t owner)>
    kHooksDefaultStartAttemptEntry;
// (hooks, the host's address list, an endpoint-list job's candidate member).
inline constexpr vdk::guest::Entry<kServiceHostMethods.Address(12),
                                   uint32_t(uint32_t hooks, uint32_t addresses,
                                            uint32_t candidates)>
    kHooksDefaultHostAddressesEntry;

// The network thread's body (the member-function thread's method: the manager is its target).
inline constexpr vdk::guest::Entry<kServiceHostMethods.Address(16), uint32_t(uint32_t manager)>
    kRunNetworkThreadEntry;

// Functions of the manager's other topics that the host and the network thread call through the
// function table; each is bound where its function is written.
// ConstructConnectionManager(manager) -> manager.
inline constexpr vdk::guest::Entry<kServiceHostMethods.Address(20), uint32_t(uint32_t manager)>
    kConstructConnectionManagerEntry;
// FrameworkUpdate(manager): one update pass.
inline constexpr vdk::guest::Entry<kServiceHostMethods.Address(21), void(uint32_t manager)>
    kFrameworkUpdateEntry;
// DispatchReceivedPackets(manager): the received packets handed to their streams.
inline constexpr vdk::guest::Entry<kServiceHostMethods.Address(22), void(uint32_t manager)>
    kDispatchReceivedPacketsEntry;
// HandleReceivedDatagram(manager, socket, datagram, source address block).
inline constexpr vdk::guest::Entry<kServiceHostMethods.Address(23),
                                   void(uint32_t manager, uint32_t socket, uint32_t datagram,
                                        uint32_t source)>
    kHandleReceivedDatagramEntry;

}  // namespace tavo::online::connection_manager
