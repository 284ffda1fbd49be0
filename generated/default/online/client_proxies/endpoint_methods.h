// The method entries and slot numbers of the protocol endpoints and hosts
// (client_proxies_endpoint_records.h): the run of subsystem 52 that the remote-calls group takes
// (online_methods.h), numbered here once. Each entry is bound where its function is written; a
// class's slot of an operation is its EndpointSlot or HostSlot (the entry index is not the slot).
// Entries 48 to 63 are left to test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::client_proxies {

inline constexpr vdk::own::Block kEndpointMethods = MethodRun(52, MethodGroup::kRemoteCalls);
inline constexpr uint32_t kFirstEndpointTestEntry = 48;

// The endpoint's class (ProtocolClient and every class derived from it). Slots 0 to 5 are the
// named object's (collections_objects_records.h: 3 and 4 its type identity, GetClassType and
// IsKindOf), 6 to 17 the endpoint base's own, 18 to 22 the operations the hosts call, and a
// service's method n is slot 22 + n.
enum EndpointSlot : uint32_t {
  kEndpointDeleteSlot = 0,             // (endpoint, flags) -> endpoint
  kEndpointAddRefSlot = 1,
  kEndpointReleaseSlot = 2,
  kEndpointGetClassTypeSlot = 3,       // (endpoint) -> descriptor address
  kEndpointIsKindOfSlot = 4,           // (endpoint, descriptor) -> bool
  kEndpointAnswerOneSlot = 5,
  kEndpointTypeNameSlot = 6,           // (endpoint) -> the built-in type-name text
  kEndpointNotifyHostFirstSlot = 7,    // (endpoint) -> true
  kEndpointNotifyHostSecondSlot = 8,   // (endpoint) -> true
  kEndpointNothingASlot = 9,           // (endpoint): the base's two operations that do nothing
  kEndpointNothingBSlot = 10,
  kEndpointSetProtocolIdSlot = 11,     // (endpoint, id) -> id
  kEndpointSetHostSlot = 12,           // (endpoint, host)
  kEndpointSetCurrentCallSlot = 13,    // (endpoint, connection)
  kEndpointSetExplicitTargetSlot = 14,  // (endpoint, tag1, tag2)
  kEndpointCurrentCallSlot = 15,       // (endpoint) -> connection
  kEndpointHasAllFlagsSlot = 16,       // (endpoint, mask) -> bool
  kEndpointCurrentIncomingCallSlot = 17,  // (endpoint) -> IncomingCallRecord or 0
  kEndpointKindSlot = 18,              // (endpoint) -> kind (kKindOneEndpoint or another)
  kEndpointReservedSlot = 19,          // (endpoint): nothing (no operation of its own)
  kEndpointConnectionLostSlot = 20,    // (endpoint, connection, argument)
  kEndpointCloneSlot = 21,             // (endpoint) -> new endpoint (count 1, id 0) or 0
  kEndpointDispatchSlot = 22,          // serving: (endpoint, request, reply, reply flag*, connection)
                                       // proxy: (proxy, reply message, call): the reply reader
  kEndpointFirstMethodSlot = 23,       // method n of a service: slot 22 + n
};
inline constexpr uint32_t EndpointMethodSlot(uint32_t method) {
  return kEndpointDispatchSlot + method;
}

// The host's class (ProtocolHost and FrameworkProtocolHost).
enum HostSlot : uint32_t {
  kHostDeleteSlot = 0,              // (host, flags) -> host
  kHostAlwaysTrueSlot = 1,          // (host) -> true
  kHostServeRequestSlot = 2,        // (host, id, request, reply, reply flag*, connection) -> endpoint
  kHostDeliverReplySlot = 3,        // (host, id, reply, connection) -> client endpoint or 0
  kHostAddEndpointSlot = 4,         // (host, endpoint) -> bool: the registration
  kHostRemoveEndpointSlot = 5,      // (host, endpoint): the unregistration
  kHostFindOrCloneEndpointSlot = 6,  // (host, id, kind) -> endpoint or 0
  kHostFirstNoticeSlot = 7,         // (host): what NotifyHostFirst forwards
  kHostSecondNoticeSlot = 8,        // (host): what NotifyHostSecond forwards
  kHostConnectionLostSlot = 9,      // (host, connection, argument)
  kHostFindServingEndpointSlot = 10,  // (host, id) -> endpoint or 0
  kHostDeliverLocalCallSlot = 11,   // (out result, host, request, proxy, endpoint, connection)
  kHostSendSlot = 12,               // (out result, host, a, b, endpoint, d) -> out result
  kHostSecondSendSlot = 13,         // the same, for endpoints with kEndpointSecondSendPath
  kHostSlotCount = 14,
};

// The dispatch guard's class: 0 delete, 1 enter, 2 leave.
enum DispatchGuardSlot : uint32_t {
  kGuardDeleteSlot = 0,
  kGuardEnterSlot = 1,
  kGuardLeaveSlot = 2,
  kGuardSlotCount = 3,
};

template <uint32_t kIndex, typename Signature>
using EndpointEntry = vdk::guest::Entry<kEndpointMethods.Address(kIndex), Signature>;

using EndpointDeleteSignature = uint32_t(uint32_t object, uint32_t flags);
using EndpointQuerySignature = uint32_t(uint32_t endpoint);
using EndpointDispatchSignature = void(uint32_t endpoint, uint32_t request, uint32_t reply,
                                       uint32_t reply_flag, uint32_t connection);
using ProxyReplyReaderSignature = void(uint32_t proxy, uint32_t reply, uint32_t call);
using HostSendSignature = uint32_t(uint32_t result, uint32_t host, uint32_t a, uint32_t b,
                                   uint32_t endpoint, uint32_t d);

// --- The endpoint base (ProtocolClient) ------------------------------------------------------

inline constexpr EndpointEntry<0, EndpointDeleteSignature> kDeleteProtocolClientEntry;
inline constexpr EndpointEntry<1, EndpointQuerySignature> kProtocolClientTypeNameEntry;
inline constexpr EndpointEntry<2, EndpointQuerySignature> kNotifyHostFirstEntry;
inline constexpr EndpointEntry<3, EndpointQuerySignature> kNotifyHostSecondEntry;
// Both operations that do nothing (slots 9 and 10), and the reserved slot 19.
inline constexpr EndpointEntry<4, void(uint32_t endpoint)> kEndpointNothingEntry;
inline constexpr EndpointEntry<5, uint32_t(uint32_t endpoint, uint32_t id)> kSetProtocolIdEntry;
inline constexpr EndpointEntry<6, void(uint32_t endpoint, uint32_t host)> kSetHostEntry;
inline constexpr EndpointEntry<7, void(uint32_t endpoint, uint32_t connection)>
    kSetCurrentCallEntry;
inline constexpr EndpointEntry<8, void(uint32_t endpoint, uint32_t tag1, uint32_t tag2)>
    kSetExplicitTargetEntry;
inline constexpr EndpointEntry<9, EndpointQuerySignature> kCurrentCallEntry;
inline constexpr EndpointEntry<10, uint32_t(uint32_t endpoint, uint32_t mask)> kHasAllFlagsEntry;
inline constexpr EndpointEntry<11, EndpointQuerySignature> kCurrentIncomingCallEntry;
// The base's answers to the hosts' operations: kind 0, a lost connection ignored, no clone, and a
// dispatch that serves no method (it records 0x80010002 and leaves the reply flag clear).
inline constexpr EndpointEntry<12, EndpointQuerySignature> kProtocolClientKindEntry;
inline constexpr EndpointEntry<13, void(uint32_t endpoint, uint32_t connection, uint32_t argument)>
    kProtocolClientConnectionLostEntry;
inline constexpr EndpointEntry<14, EndpointQuerySignature> kProtocolClientCloneEntry;
inline constexpr EndpointEntry<15, EndpointDispatchSignature> kProtocolClientDispatchEntry;

// --- Derived endpoint shapes -----------------------------------------------------------------

// DeletePeerProtocolClient, DeleteServiceProtocolClient, DeleteServingPeerEndpoint.
inline constexpr EndpointEntry<16, EndpointDeleteSignature> kDeletePeerProtocolClientEntry;
inline constexpr EndpointEntry<17, EndpointDeleteSignature> kDeleteServiceProtocolClientEntry;
inline constexpr EndpointEntry<18, EndpointDeleteSignature> kDeleteServingPeerEndpointEntry;
// The registered text object's deleting destructor (DeleteRegisteredTextObject), the peer
// client's three owned objects.
inline constexpr EndpointEntry<19, EndpointDeleteSignature> kDeleteRegisteredTextObjectEntry;

// --- The host base (ProtocolHost) ------------------------------------------------------------

inline constexpr EndpointEntry<20, EndpointDeleteSignature> kDeleteProtocolHostEntry;
inline constexpr EndpointEntry<21, uint32_t(uint32_t host)> kHostAlwaysTrueEntry;

// --- The framework's protocol host (FrameworkProtocolHost, also EndpointMapHost) --------------

inline constexpr EndpointEntry<22, EndpointDeleteSignature> kDeleteFrameworkProtocolHostEntry;
inline constexpr EndpointEntry<23, uint32_t(uint32_t host, uint32_t id, uint32_t request,
                                            uint32_t reply, uint32_t reply_flag,
                                            uint32_t connection)>
    kServeRequestEntry;
inline constexpr EndpointEntry<24, uint32_t(uint32_t host, uint32_t id, uint32_t reply,
                                            uint32_t connection)>
    kDeliverReplyByProtocolIdEntry;
inline constexpr EndpointEntry<25, uint32_t(uint32_t host, uint32_t endpoint)>
    kAddHostEndpointEntry;
inline constexpr EndpointEntry<26, void(uint32_t host, uint32_t endpoint)>
    kRemoveHostEndpointEntry;
inline constexpr EndpointEntry<27, uint32_t(uint32_t host, uint32_t id, uint32_t kind)>
    kFindOrCloneHostEndpointEntry;
inline constexpr EndpointEntry<28, void(uint32_t host)> kHostFirstNoticeEntry;
inline constexpr EndpointEntry<29, void(uint32_t host)> kHostSecondNoticeEntry;
inline constexpr EndpointEntry<30, void(uint32_t host, uint32_t connection, uint32_t argument)>
    kHostConnectionLostEntry;
inline constexpr EndpointEntry<31, uint32_t(uint32_t host, uint32_t id)>
    kFindServingEndpointEntry;
inline constexpr EndpointEntry<32, uint32_t(uint32_t result, uint32_t host, uint32_t request,
                                            uint32_t proxy, uint32_t endpoint,
                                            uint32_t connection)>
    kDeliverLocalCallEntry;
inline constexpr EndpointEntry<33, HostSendSignature> kHostSendEntry;
inline constexpr EndpointEntry<34, HostSendSignature> kHostSecondSendEntry;

// --- The incoming-call record and the dispatch guard ------------------------------------------

inline constexpr EndpointEntry<35, EndpointDeleteSignature> kDeleteIncomingCallRecordEntry;
// The guard's derived class (0 delete, 1 enter, 2 leave) and its base's deleting destructor.
inline constexpr EndpointEntry<36, EndpointDeleteSignature> kDeleteDispatchGuardEntry;
inline constexpr EndpointEntry<37, void(uint32_t guard)> kEnterDispatchGuardEntry;
inline constexpr EndpointEntry<38, void(uint32_t guard)> kLeaveDispatchGuardEntry;
inline constexpr EndpointEntry<39, EndpointDeleteSignature> kDeleteDispatchGuardBaseEntry;
// Entries 40 to 47 are free for the endpoint and host topics.

}  // namespace tavo::online::client_proxies
