// The method entries of the manager's packet topics: the run of subsystem 50 that the
// packets-and-meters group takes (online_methods.h), numbered here once.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connection_manager {

inline constexpr vdk::own::Block kManagerPacketMethods =
    MethodRun(50, MethodGroup::kPacketsAndMeters);

// The address translator's slot that sees a self-addressed datagram's destination (an
// EndpointAddress it may rewrite): non-zero when it takes the datagram away.
inline constexpr uint32_t kTranslateLocalAddressSlot = 1;

}  // namespace tavo::online::connection_manager
