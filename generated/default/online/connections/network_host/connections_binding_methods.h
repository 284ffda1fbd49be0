// The method entries of the port registrations' stream slots: the run of subsystem 49 that the
// packets-and-meters group takes (online_methods.h), numbered here once.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connections {

inline constexpr vdk::own::Block kBindingMethods = MethodRun(49, MethodGroup::kPacketsAndMeters);

// A port registration (a port handler) sits in the stream port table like a stream, so the
// dispatch and the tick pass call its receive entry (slot 1) and its tick (slot 2): the receive
// entry takes no packet (0: the dispatch offers it to the raw-datagram listeners), the tick does
// nothing (the family's empty-bodied operation).
inline constexpr vdk::guest::Entry<kBindingMethods.Address(0),
                                   uint32_t(uint32_t registration, uint32_t key, uint32_t peer,
                                            uint32_t packet)>
    kPortRegistrationPacketEntry;
inline constexpr vdk::guest::Entry<kBindingMethods.Address(1), void(uint32_t registration)>
    kPortRegistrationTickEntry;

}  // namespace tavo::online::connections
