// The method entries of the connection manager's class: the run of subsystem 50 that the sockets
// group takes (online_methods.h), numbered here once, with the class's slot numbers. Slot 0 is
// the deleting destructor; 7 to 9 are the network host's operations (send a packet, deliver
// received data, the address mapping table, serialisation_links_records.h); the manager's own
// operations follow them. Each entry is bound where its function is written.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connection_manager {

inline constexpr vdk::own::Block kManagerMethods = MethodRun(50, MethodGroup::kSockets);

// Slot numbers of the manager's class.
inline constexpr uint32_t kManagerDeleteSlot = 0;
inline constexpr uint32_t kManagerStartNetworkingSlot = 10;
inline constexpr uint32_t kManagerReleasePortSlot = 11;
inline constexpr uint32_t kManagerRegisterStreamPortSlot = 12;
inline constexpr uint32_t kManagerSharedSocketSlot = 13;
inline constexpr uint32_t kManagerSlotCount = 14;

// DeleteConnectionManager(manager, flags) -> manager.
inline constexpr vdk::guest::Entry<kManagerMethods.Address(0),
                                   uint32_t(uint32_t manager, uint32_t flags)>
    kDeleteConnectionManagerEntry;
// StartNetworking(out result, manager): the manager's initialisation operation.
inline constexpr vdk::guest::Entry<kManagerMethods.Address(1),
                                   void(uint32_t result, uint32_t manager)>
    kStartNetworkingEntry;
// ReleaseTransportPort(manager, port) -> bool (non-zero: released).
inline constexpr vdk::guest::Entry<kManagerMethods.Address(2),
                                   uint32_t(uint32_t manager, uint32_t port)>
    kReleaseTransportPortEntry;
// ManagerRegisterStreamPort(manager, stream, port, out port byte or 0) -> bool.
inline constexpr vdk::guest::Entry<kManagerMethods.Address(3),
                                   uint32_t(uint32_t manager, uint32_t stream, uint32_t port,
                                            uint32_t port_out)>
    kManagerRegisterStreamPortEntry;
// The shared-socket query: the address of the manager's SharedSocket member.
inline constexpr vdk::guest::Entry<kManagerMethods.Address(4), uint32_t(uint32_t manager)>
    kManagerSharedSocketEntry;

// The SharedSocket member's construction and destruction and the unregistration of its type-8
// stream, which the manager's construction and shutdown call (each bound where it is written).
inline constexpr vdk::guest::Entry<kManagerMethods.Address(5), uint32_t(uint32_t member)>
    kConstructSharedSocketMemberEntry;
inline constexpr vdk::guest::Entry<kManagerMethods.Address(6), void(uint32_t member)>
    kDestroySharedSocketMemberEntry;
inline constexpr vdk::guest::Entry<kManagerMethods.Address(7), void(uint32_t member)>
    kUnregisterSharedSocketStreamEntry;

// Entries 8 to 10 are local_addresses.h's (the local-address providers, the resend scan); 11 to
// 15 are host_address_mapping.h's (slots 8 and 9, the mapping operations); 16 to 63 are free
// (tests use 62 and 63).

}  // namespace tavo::online::connection_manager
