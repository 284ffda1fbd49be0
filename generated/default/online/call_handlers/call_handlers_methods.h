// The method entries of the incoming-call handlers' classes: the run of subsystem 53 that the
// remote-calls group takes (online_methods.h), numbered here once. Each entry is bound where its
// function is written. Entries 48 to 63 are left to test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::call_handlers {

inline constexpr vdk::own::Block kHandlerMethods = MethodRun(53, MethodGroup::kRemoteCalls);
inline constexpr uint32_t kFirstHandlerTestEntry = 48;

// The connection context's deleting destructor (slot 0; slots 1 and 2 are the reference-counted
// base's AddRef and Release).
inline constexpr vdk::guest::Entry<kHandlerMethods.Address(0),
                                   uint32_t(uint32_t context, uint32_t flags)>
    kDeleteConnectionContextEntry;

// Class type identity (endpoint slots 3 and 4, client_proxies/endpoint_methods.h): the endpoint
// base's (ProtocolClientType, parent the named object's) and the peer service class's
// (PeerServiceType, parent ProtocolClientType). GetClassType reads nothing of the object;
// IsKindOf compares addresses only.
inline constexpr vdk::guest::Entry<kHandlerMethods.Address(1), uint32_t(uint32_t object)>
    kProtocolClientGetClassTypeEntry;
inline constexpr vdk::guest::Entry<kHandlerMethods.Address(2),
                                   uint32_t(uint32_t object, uint32_t descriptor)>
    kProtocolClientIsKindOfEntry;
inline constexpr vdk::guest::Entry<kHandlerMethods.Address(3), uint32_t(uint32_t object)>
    kPeerServiceGetClassTypeEntry;
inline constexpr vdk::guest::Entry<kHandlerMethods.Address(4),
                                   uint32_t(uint32_t object, uint32_t descriptor)>
    kPeerServiceIsKindOfEntry;
// Entries 5 to 47 are free for the handlers' topics.

}  // namespace tavo::online::call_handlers
