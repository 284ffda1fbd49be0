// The method entries of the remote-call service's transport classes, numbered here once: the
// forwarding connection takes the run of subsystem 53 that the sockets group takes, the context
// holders the packets-and-meters run, the wrapping transport entries 11 to 47 of the transport run
// (whose first entries are the connection call user's). Entries 48 to 63 of each run are left to
// test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/call_handlers/calls/connection_call_user.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/online_methods.h"

namespace tavo::online::call_handlers {

inline constexpr vdk::own::Block kForwardingMethods = MethodRun(53, MethodGroup::kSockets);
inline constexpr vdk::own::Block kHolderMethods = MethodRun(53, MethodGroup::kPacketsAndMeters);
inline constexpr uint32_t kFirstWrappingEntry = 11;
inline constexpr uint32_t kFirstTransportTestEntry = 48;

// --- The forwarding connection's class ------------------------------------------------------
// The transport connection's slots (connection_manager::ConnectionSlot) in their order, each
// passed to the delegate, then two of its own.
inline constexpr uint32_t kForwardingSetAttachedValueSlot = connection_manager::kConnectionSlotCount;
inline constexpr uint32_t kForwardingClearTimeoutSlot = kForwardingSetAttachedValueSlot + 1;
inline constexpr uint32_t kForwardingSlotCount = kForwardingClearTimeoutSlot + 1;
static_assert(kForwardingSlotCount <= kFirstTransportTestEntry);

// (result out, connection, value): the attached value set once (see forwarding_connection.h).
inline constexpr vdk::guest::Entry<kForwardingMethods.Address(kForwardingSetAttachedValueSlot),
                                   void(uint32_t result, uint32_t connection, uint32_t value)>
    kForwardingSetAttachedValueEntry;

// --- The context holders' classes -----------------------------------------------------------
// The reference-counted base's three, then the holder's own.
enum ContextHolderSlot : uint32_t {
  kHolderDeleteSlot = 0,   // (holder, flags) -> holder
  kHolderAddRefSlot = 1,
  kHolderReleaseSlot = 2,
  kHolderAnswerOneSlot = 3,         // (holder) -> 1
  kHolderContextChangedSlot = 4,    // (holder): after a binding
  kHolderContextChangingSlot = 5,   // (holder, new context): before it is stored
  kHolderConnectionForProtocolSlot = 6,  // (holder, protocol id) -> connection or 0
  kHolderPrincipalSlot = 7,              // (holder) -> principal or 0
  kHolderServiceEstablishedSlot = 8,     // (holder) -> bool
  kHolderServiceActiveSlot = 9,          // (holder) -> bool
  kHolderAnswerOneAgainSlot = 10,        // (holder) -> 1
  kHolderSlotCount = 11,
};
// The ticket server endpoint's class: the holder's slots with its own deleting destructor.
inline constexpr uint32_t kHolderEntries = kHolderSlotCount;
inline constexpr uint32_t kTicketEndpointDeleteEntry = kHolderEntries;

// --- The wrapping transport's class -----------------------------------------------------------
// The transport interface in its declaration order. The owner notices a connection gives its
// transport (announce and withdraw of registrations B and A, a connection leaving) sit at 10,
// 11, 14, 15 and 18; the operations passed to the inner transport at 12, 13, 16, 19, 20, 28 and
// 29 to 36.
enum WrappingTransportSlot : uint32_t {
  kTransportDeleteSlot = 0,             // (transport, flags) -> transport
  kTransportGetNameSlot = 1,            // (transport) -> text
  kTransportAcceptsAddressSlot = 2,     // (transport, address) -> bool
  kTransportCreateAddressSlot = 3,      // (transport, first text, second text) -> address
  kTransportDeleteAddressSlot = 4,      // (transport, address)
  kTransportCreateConnectionSlot = 5,   // (transport, address) -> connection
  kTransportDestroyConnectionSlot = 6,  // (transport, connection)
  kTransportSetInnerSlot = 7,           // (transport, inner)
  kTransportGetInnerSlot = 8,           // (transport) -> inner
  kTransportSetContextSlot = 9,         // (transport, context)
  kTransportAnnounceBSlot = 10,         // (transport, value, connection) -> 0
  kTransportWithdrawBSlot = 11,         // (transport, value, connection) -> 0
  kTransportForward12Slot = 12,
  kTransportForward13Slot = 13,
  kTransportAnnounceASlot = 14,         // (transport, value, connection) -> 0
  kTransportWithdrawASlot = 15,         // (transport, value, connection) -> 0
  kTransportForward16Slot = 16,
  kTransportIsReadySlot = 17,           // (transport) -> 0 or 1
  kTransportConnectionLeavesSlot = 18,  // (transport, connection): nothing
  kTransportForward19Slot = 19,
  kTransportForward20Slot = 20,
  kTransportInstallSlot = 21,           // (transport, request, answer, connection) -> bool
  kTransportUnsupported22Slot = 22,     // (result out, transport, ...): 0x80050001
  kTransportUnsupported23Slot = 23,
  kTransportUnsupported24Slot = 24,
  kTransportUnsupported25Slot = 25,
  kTransportOpenContextSlot = 26,       // (transport): slot 36 with the context's two words
  kTransportPassOnSlot = 27,            // (transport, ...): slot 32 with the same arguments
  kTransportForward28Slot = 28,
  kTransportForward29Slot = 29,
  kTransportForward36Slot = 36,
  kTransportSlotCount = 37,
};
static_assert(kFirstWrappingEntry + kTransportSlotCount == kFirstTransportTestEntry);

// The entry of a wrapping transport slot.
constexpr uint32_t WrappingTransportEntry(uint32_t slot) {
  return kCallUserMethods.Address(kFirstWrappingEntry + slot);
}

}  // namespace tavo::online::call_handlers
