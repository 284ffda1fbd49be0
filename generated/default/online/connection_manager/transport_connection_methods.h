// The method entries of the transport's connection topic: the run of subsystem 50 that the
// cipher-and-state-machines group takes (online_methods.h), numbered here once.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connection_manager {

inline constexpr vdk::own::Block kConnectionMethods =
    MethodRun(50, MethodGroup::kCipherAndStateMachines);

// The connection's deleting destructor (slot 0 of its class).
inline constexpr vdk::guest::Entry<kConnectionMethods.Address(0),
                                   uint32_t(uint32_t connection, uint32_t flags)>
    kDeleteTransportConnectionEntry;

}  // namespace tavo::online::connection_manager
