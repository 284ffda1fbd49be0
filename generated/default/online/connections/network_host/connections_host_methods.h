// The method entries of the network host's topics: the run of subsystem 49 that the sockets
// group takes (online_methods.h), numbered here once.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connections {

inline constexpr vdk::own::Block kHostMethods = MethodRun(49, MethodGroup::kSockets);

// The port handler's deleting destructor (network_host.h).
inline constexpr vdk::guest::Entry<kHostMethods.Address(0),
                                   uint32_t(uint32_t handler, uint32_t flags)>
    kDeletePortHandlerEntry;

// The network host base's deleting destructor (slot 0 of its class, network_host.h), in the run
// of subsystem 49's diagnostics group.
inline constexpr vdk::guest::Entry<MethodRun(49, MethodGroup::kDiagnostics).Address(0),
                                   uint32_t(uint32_t host, uint32_t flags)>
    kDeleteNetworkHostBaseEntry;

}  // namespace tavo::online::connections
