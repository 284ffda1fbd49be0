// The method entries of the manager's packet topics: the run of subsystem 50 that the
// packets-and-meters group takes (online_methods.h), numbered here once.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connection_manager {

inline constexpr vdk::own::Block kManagerPacketMethods =
    MethodRun(50, MethodGroup::kPacketsAndMeters);

// The hand-over of a datagram (or a packet's payload) that no socket decoded or no stream took
// to the manager's raw-datagram listeners: (manager, datagram, 32-byte socket-address block) ->
// non-zero when no listener took it. Bound where it is written (the stream address operations).
inline constexpr vdk::guest::Entry<kManagerPacketMethods.Address(0),
                                   uint32_t(uint32_t manager, uint32_t datagram, uint32_t block)>
    kOfferToRawListenersEntry;

// The address translator's slot that sees a self-addressed datagram's destination (an
// EndpointAddress it may rewrite): non-zero when it takes the datagram away.
inline constexpr uint32_t kTranslateLocalAddressSlot = 1;

}  // namespace tavo::online::connection_manager
