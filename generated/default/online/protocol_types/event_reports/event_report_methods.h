// The method entries of the event-reporting records and service (protocol_types_event_records.h),
// numbered here once: the records' classes in the run of subsystem 51 that the
// collections-and-values group takes, the service's serving endpoint, proxy and client object in
// the run the remote-calls group takes (online_methods.h). Each entry is bound where its function
// is written. Entries 48 to 63 of both runs are left to test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::protocol_types {

inline constexpr vdk::own::Block kEventRecordMethods =
    MethodRun(51, MethodGroup::kCollectionsAndValues);
inline constexpr vdk::own::Block kEventReportMethods = MethodRun(51, MethodGroup::kRemoteCalls);
inline constexpr uint32_t kFirstEventReportTestEntry = 48;

using EventDeleteSignature = uint32_t(uint32_t object, uint32_t flags);

// --- The records' deleting destructors (slot 0, the classes' only slot) --------------------------

// The common base of the event and user records (nothing of its own to destroy).
inline constexpr vdk::guest::Entry<kEventRecordMethods.Address(0), EventDeleteSignature>
    kDeleteEventRecordBaseEntry;
inline constexpr vdk::guest::Entry<kEventRecordMethods.Address(1), EventDeleteSignature>
    kDeleteEventRecordEntry;
inline constexpr vdk::guest::Entry<kEventRecordMethods.Address(2), EventDeleteSignature>
    kDeleteQueuedEventRecordEntry;
inline constexpr vdk::guest::Entry<kEventRecordMethods.Address(3), EventDeleteSignature>
    kDeleteUserRecordEntry;
inline constexpr vdk::guest::Entry<kEventRecordMethods.Address(4), EventDeleteSignature>
    kDeleteLocalAddressRecordEntry;

// --- The serving side --------------------------------------------------------------------------

// The serving endpoint's dispatcher (slot 22): (endpoint, request, reply, reply flag*, connection).
inline constexpr vdk::guest::Entry<kEventReportMethods.Address(0),
                                   void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kDispatchEventReportCallEntry;
// The serving endpoint's own service operations (slots 23 to 27): they do nothing, so a server
// answers with what the handlers' locals hold; a server installs its own.
inline constexpr vdk::guest::Entry<kEventReportMethods.Address(1),
                                   void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kReportEventOperationEntry;
inline constexpr vdk::guest::Entry<kEventReportMethods.Address(2),
                                   void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                        uint32_t)>
    kReportEventWithExtraOperationEntry;
inline constexpr vdk::guest::Entry<kEventReportMethods.Address(3),
                                   void(uint32_t, uint32_t, uint32_t, uint32_t)>
    kRegisterUserOperationEntry;
inline constexpr vdk::guest::Entry<kEventReportMethods.Address(4), void(uint32_t, uint32_t)>
    kGetAcceptedNamesOperationEntry;
inline constexpr vdk::guest::Entry<kEventReportMethods.Address(5), void(uint32_t, uint32_t)>
    kReportEventsOperationEntry;

// --- The client side ---------------------------------------------------------------------------

// The proxy's clone (slot 21) and reply reader (slot 22: (proxy, reply, call)).
inline constexpr vdk::guest::Entry<kEventReportMethods.Address(6), uint32_t(uint32_t)>
    kCloneEventReportProxyEntry;
inline constexpr vdk::guest::Entry<kEventReportMethods.Address(7),
                                   void(uint32_t, uint32_t, uint32_t)>
    kDispatchEventReportReplyEntry;
// The client object's class: 0 its deleting destructor, 1 the registration call (client, call,
// user record, user number u32*, time), 2 the batch send (client, call, list of queued-event
// pointers), 3 the accepted-names request (client, call, string list).
inline constexpr vdk::guest::Entry<kEventReportMethods.Address(8), EventDeleteSignature>
    kDeleteEventReportClientEntry;
inline constexpr vdk::guest::Entry<kEventReportMethods.Address(9),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kClientRegisterUserEntry;
inline constexpr vdk::guest::Entry<kEventReportMethods.Address(10),
                                   uint32_t(uint32_t, uint32_t, uint32_t)>
    kClientReportEventsEntry;
inline constexpr vdk::guest::Entry<kEventReportMethods.Address(11),
                                   uint32_t(uint32_t, uint32_t, uint32_t)>
    kClientRequestAcceptedNamesEntry;

enum EventReportClientSlot : uint32_t {
  kEventReportClientDeleteSlot = 0,
  kEventReportClientRegisterUserSlot = 1,
  kEventReportClientReportEventsSlot = 2,
  kEventReportClientAcceptedNamesSlot = 3,
  kEventReportClientSlotCount = 4,
};

}  // namespace tavo::online::protocol_types
