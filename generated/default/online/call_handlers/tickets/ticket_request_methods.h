// The method entries of the ticket request's classes: the run of subsystem 53 that the cipher and
// state machines group takes (online_methods.h), numbered here once. Entries 48 to 63 are left
// to test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::call_handlers {

inline constexpr vdk::own::Block kTicketRequestMethods =
    MethodRun(53, MethodGroup::kCipherAndStateMachines);

// The address entry's deleting destructor: slot 0 of the base class and of the derived class.
inline constexpr vdk::guest::Entry<kTicketRequestMethods.Address(0),
                                   uint32_t(uint32_t entry, uint32_t flags)>
    kDeleteAddressEntryEntry;
// The deleting forms of the two holders that keep a value after their first two words: an
// address entry, a plain endpoint address.
inline constexpr vdk::guest::Entry<kTicketRequestMethods.Address(1),
                                   uint32_t(uint32_t holder, uint32_t flags)>
    kDeleteAddressEntryHolderEntry;
inline constexpr vdk::guest::Entry<kTicketRequestMethods.Address(2),
                                   uint32_t(uint32_t holder, uint32_t flags)>
    kDeleteEndpointAddressHolderEntry;
// Entries 3 to 47 are free for the ticket request's topics.

}  // namespace tavo::online::call_handlers
