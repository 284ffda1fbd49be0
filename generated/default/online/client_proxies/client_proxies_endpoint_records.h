// Records of the protocol endpoints and their hosts as they lie in guest memory (big-endian,
// 32-bit guest pointers): the endpoint base and its derived shapes, the host base with its stack
// of incoming calls, the record of one incoming call, the dispatch guard and the framework's
// protocol host.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/collections/collections_objects_records.h"
#include "online/containers/call_size_statistics.h"
#include "online/foundation/results/results_records.h"
#include "online/shared_objects/shared_objects_member_records.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::client_proxies {

// Flag bits of an endpoint.
inline constexpr uint32_t kEndpointForwardNotifications = 0x1;  // NotifyHostFirst/Second reach the host
inline constexpr uint32_t kEndpointSecondSendPath = 0x2;  // host send slot 13; requests run unlocked
inline constexpr uint32_t kEndpointSetUpByService = 0x8;  // set by the service set-up; never answers
inline constexpr uint32_t kEndpointLocalUnlocked = 0x10;  // a local call leaves the master lock first
// Every endpoint class of the framework is constructed with this flag word.
inline constexpr uint32_t kEndpointDefaultFlags = kEndpointForwardNotifications;

// ProtocolClient: the base of every endpoint (client proxies, peer clients, serving endpoints).
// After the named-object base:
//  - protocol_id: written into every message header; 0 until set.
//  - bound_connection (also the direct connection): a connection the endpoint sends on directly;
//    BoundCallTag reads its second registration word. Not owned.
//  - host: the ProtocolHost the endpoint is attached to. Not owned.
//  - flags: the kEndpoint* bits.
//  - reply_connection (also `connection`, `currentCall`): the connection the message being handled
//    came on. Not owned.
//  - explicit_target (also the `local` byte): 1 while the endpoint is bound to local delivery and
//    the two words were given explicitly rather than taken from a connection.
//  - call_tag1, call_tag2 (also the first and second registration words): the connection's two
//    registration words (TransportConnection registration1, registration2), or the explicit words.
//    call_tag2 is the word recorded in every call sent (GetPeerRegistrationValue, CallTag2).
struct ProtocolClientRecord {
  collections::NamedObjectRecord base;
  vdk::be_u16 protocol_id;
  vdk::Pad<2> pad1;
  vdk::be_u32 bound_connection;
  vdk::be_u32 host;
  vdk::be_u32 flags;
  vdk::be_u32 reply_connection;
  vdk::be_u8 explicit_target;
  vdk::Pad<3> pad2;
  vdk::be_u32 call_tag1;
  vdk::be_u32 call_tag2;
};
VDK_RECORD_SIZE(ProtocolClientRecord, 56);
VDK_RECORD_OFFSET(ProtocolClientRecord, protocol_id, 24);
VDK_RECORD_OFFSET(ProtocolClientRecord, bound_connection, 28);
VDK_RECORD_OFFSET(ProtocolClientRecord, host, 32);
VDK_RECORD_OFFSET(ProtocolClientRecord, flags, 36);
VDK_RECORD_OFFSET(ProtocolClientRecord, reply_connection, 40);
VDK_RECORD_OFFSET(ProtocolClientRecord, explicit_target, 44);
VDK_RECORD_OFFSET(ProtocolClientRecord, call_tag1, 48);
VDK_RECORD_OFFSET(ProtocolClientRecord, call_tag2, 52);

// ServiceProtocolClient (the shape of every service proxy): one counted target, a RefCounted
// object (a ConnectionContext) the connection for the proxy's protocol is found through; 0 after
// construction.
struct ServiceProtocolClientRecord {
  ProtocolClientRecord base;
  vdk::be_u32 target;
};
VDK_RECORD_SIZE(ServiceProtocolClientRecord, 60);
VDK_RECORD_OFFSET(ServiceProtocolClientRecord, target, 56);

// The peer protocol client (also the serving peer endpoint's shape): three owned objects (the
// registered text objects, or on a serving endpoint its three rate meters: calls, request bytes,
// reply bytes), 0 after construction.
struct PeerProtocolClientRecord {
  ProtocolClientRecord base;
  vdk::be_u32 owned[3];
};
VDK_RECORD_SIZE(PeerProtocolClientRecord, 68);
VDK_RECORD_OFFSET(PeerProtocolClientRecord, owned, 56);
inline constexpr uint32_t kEndpointCallMeter = 0;
inline constexpr uint32_t kEndpointRequestBytesMeter = 1;
inline constexpr uint32_t kEndpointReplyBytesMeter = 2;

// ProtocolHost: the owner of one side's endpoints. Its name is made from the built-in type-name
// text; its call registry (tracking on: the registry's stack switch 1) keeps, in its removal
// stack, one IncomingCallRecord per incoming call under dispatch, the most recent last. Entering
// a call's scope is the registry's removal notice (pushed, observers -1024..-1 told), leaving it
// the addition notice (observers 1..1024 told, the last entry taken off), so
// strings::ListLastValueOrNull(host + kHostCallRegistryOffset) is the current call (the stack lies
// at +16 of the registry).
struct ProtocolHostRecord {
  vdk::be_u32 table;
  strings::FrameworkString name;
  shared_objects::ObjectRegistryRecord calls;
};
VDK_RECORD_SIZE(ProtocolHostRecord, 36);
VDK_RECORD_OFFSET(ProtocolHostRecord, name, 4);
VDK_RECORD_OFFSET(ProtocolHostRecord, calls, 8);
inline constexpr uint32_t kHostCallRegistryOffset = 8;

// The record of one incoming call under dispatch (IncomingCallRecord; also IncomingCall and
// IncomingCallOutcome). After its class identity:
//  - generation: advanced each time the record enters the stack (wraps at 32 bits).
//  - deferred_reply (also valueSet): while set, a finished reply is not sent at the end of routing;
//    cleared when the record enters the stack; SetOutcomeValue sets it.
//  - context, value: two words, 0 at construction (SetOutcomeContext, SetOutcomeValue).
//  - outcome: the call's result, success {0x00010001} when the record enters the stack; what the
//    reply writer turns into the reply status.
struct IncomingCallRecord {
  vdk::be_u32 table;
  vdk::be_u32 generation;
  vdk::be_u8 deferred_reply;
  vdk::Pad<3> pad;
  vdk::be_u32 context;
  vdk::be_u32 value;
  foundation::FrameworkResult outcome;
};
VDK_RECORD_SIZE(IncomingCallRecord, 32);
VDK_RECORD_OFFSET(IncomingCallRecord, generation, 4);
VDK_RECORD_OFFSET(IncomingCallRecord, deferred_reply, 8);
VDK_RECORD_OFFSET(IncomingCallRecord, context, 12);
VDK_RECORD_OFFSET(IncomingCallRecord, value, 16);
VDK_RECORD_OFFSET(IncomingCallRecord, outcome, 20);

// The host's dispatch guard (DispatchGuard; also the host's embedded subObject): its class
// identity, two words 0, its mode (1 at construction, then 3) and one word 0. Its slot 1 enters
// (also AddRef of the subObject), slot 2 leaves (also Release), around every request run.
struct DispatchGuardRecord {
  vdk::be_u32 table;
  vdk::be_u32 words[2];
  vdk::be_u32 mode;
  vdk::be_u32 last_word;
};
VDK_RECORD_SIZE(DispatchGuardRecord, 20);
VDK_RECORD_OFFSET(DispatchGuardRecord, mode, 12);
inline constexpr uint32_t kDispatchGuardConstructedMode = 1;
inline constexpr uint32_t kDispatchGuardRunningMode = 3;

// FrameworkProtocolHost (also EndpointMapHost): the protocol host of the framework. After the
// host base:
//  - other_endpoints (the first endpoint map): protocol id (u16 key) -> endpoint, endpoints whose
//    kind (slot 18) is not 1.
//  - kind_one_endpoints (the second map): the same for kind 1; these are told of lost connections
//    and copied from the reply delegate.
//    Both maps hold plain pointers (no reference), nodes of category 7; elements are
//    EndpointMapElement.
//  - current_connection (also the reserved word): the connection whose message is being routed,
//    0 otherwise and at construction.
//  - reply_delegate (also owner): the host this one defers to (replies go through it, missing
//    endpoints are cloned from it), the constructor's argument; may be 0.
//  - guard (also subObject): the dispatch guard, entered around every request run.
//  - traffic: protocol id (u16 key) -> the protocol's traffic entry (incoming and outgoing
//    statistics), an entry made on first use.
struct FrameworkProtocolHostRecord {
  ProtocolHostRecord base;
  strings::OrderedTree other_endpoints;
  strings::OrderedTree kind_one_endpoints;
  vdk::be_u32 current_connection;
  vdk::be_u32 reply_delegate;
  DispatchGuardRecord guard;
  strings::OrderedTree traffic;
};
VDK_RECORD_SIZE(FrameworkProtocolHostRecord, 88);
VDK_RECORD_OFFSET(FrameworkProtocolHostRecord, other_endpoints, 36);
VDK_RECORD_OFFSET(FrameworkProtocolHostRecord, kind_one_endpoints, 44);
VDK_RECORD_OFFSET(FrameworkProtocolHostRecord, current_connection, 52);
VDK_RECORD_OFFSET(FrameworkProtocolHostRecord, reply_delegate, 56);
VDK_RECORD_OFFSET(FrameworkProtocolHostRecord, guard, 60);
VDK_RECORD_OFFSET(FrameworkProtocolHostRecord, traffic, 80);

// An element of either endpoint map (in its tree node at strings::kTreeElement): the protocol id
// (ordered unsigned) and the endpoint.
struct EndpointMapElement {
  vdk::be_u16 protocol_id;
  vdk::Pad<2> pad;
  vdk::be_u32 endpoint;
};
VDK_RECORD_SIZE(EndpointMapElement, 8);
VDK_RECORD_OFFSET(EndpointMapElement, endpoint, 4);

// The endpoint kind that puts an endpoint in kind_one_endpoints.
inline constexpr uint32_t kKindOneEndpoint = 1;

// An element of the host's traffic map (in its tree node at strings::kTreeElement): the protocol
// id (ordered unsigned) and its statistics, incoming messages first (the pair's request record),
// outgoing second (its reply record), named after the protocol.
struct TrafficMapElement {
  vdk::be_u16 protocol_id;
  vdk::Pad<2> pad;
  containers::CallSizeStatistics statistics;
};
VDK_RECORD_SIZE(TrafficMapElement, 60);
VDK_RECORD_OFFSET(TrafficMapElement, statistics, 4);

// ServerProtocol: the serving endpoint base of the framework's remote-call services (a peer
// protocol client with flags 1). After the peer client:
//  - members: the set of attached objects (an ordered tree of 32-bit object pointers, unsigned
//    order, no duplicates, nodes of category 7; the members are not owned), changed under the
//    master lock.
//  - owner: the object the constructor was given (the service layer's object). Not owned.
//  - first_key, second_key: the key pair NotifyServerProtocolMembers compares; 0 after
//    construction.
struct ServerProtocolRecord {
  PeerProtocolClientRecord base;
  strings::OrderedTree members;
  vdk::be_u32 owner;
  vdk::be_u32 first_key;
  vdk::be_u32 second_key;
};
VDK_RECORD_SIZE(ServerProtocolRecord, 88);
VDK_RECORD_OFFSET(ServerProtocolRecord, members, 68);
VDK_RECORD_OFFSET(ServerProtocolRecord, owner, 76);
VDK_RECORD_OFFSET(ServerProtocolRecord, first_key, 80);
VDK_RECORD_OFFSET(ServerProtocolRecord, second_key, 84);
// A member's slot the notification calls: (member, argument).
inline constexpr uint32_t kServerProtocolMemberNoticeSlot = 1;

}  // namespace tavo::online::client_proxies
