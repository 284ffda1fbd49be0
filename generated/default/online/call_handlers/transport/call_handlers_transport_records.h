// Records of the remote-call service's transport objects as they lie in guest memory (big-endian,
// 32-bit guest pointers): the context holder, the ticket server endpoint built on it, the
// forwarding connection and the wrapping transport.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>

#include "online/connection_manager/service_host/service_host_records.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/protocol_types/crypto/protocol_types_cipher_records.h"
#include "online/shared_objects/network/shared_objects_address_records.h"

namespace tavo::online::call_handlers {

// ContextHolder: a reference-counted object bound to one connection context at a time.
//  - context: the bound ConnectionContextRecord, with one counted reference the holder owns; 0
//    when unbound.
//  - local: non-zero: the holder answers no connection for any protocol and its service-connection
//    questions answer false.
struct ContextHolderRecord {
  foundation::RefCountedRecord base;
  vdk::be_u32 context;
  vdk::be_u8 local;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(ContextHolderRecord, 16);
VDK_RECORD_OFFSET(ContextHolderRecord, context, 8);
VDK_RECORD_OFFSET(ContextHolderRecord, local, 12);

// The ticket server endpoint: the context holder a wrapping transport keeps for protocol 10,
// carrying the server's credentials for the ticket handshake: the key pair that opens tickets
// (keyed from the server-key setting; its key material lives only there and is wiped when it is
// destroyed), whether a key was taken (an unkeyed endpoint refuses every ticket), and the server
// word each received ticket is tagged with.
struct TicketServerEndpointRecord {
  ContextHolderRecord holder;
  protocol_types::DualKeyedTransformRecord transform;
  vdk::be_u32 server_word;
  vdk::be_u8 keyed;
  vdk::Pad<3> pad;
};
VDK_RECORD_OFFSET(TicketServerEndpointRecord, transform, 16);
VDK_RECORD_OFFSET(TicketServerEndpointRecord, server_word, 752);
VDK_RECORD_OFFSET(TicketServerEndpointRecord, keyed, 756);
VDK_RECORD_SIZE(TicketServerEndpointRecord, 760);

// ForwardingConnection: a connection standing in front of another, its delegate. Its first
// fields are the addressed-endpoint base every connection starts with (the transport
// connection's, at the same offsets):
//  - owner: the transport that created it (told about registration changes and departures);
//  - address: its own copy of the address it was made for;
//  - attached_value: 0 until set, set once (the transport connection's listener word);
//  - front: on a connection serving as a delegate, the forwarding connection it serves;
//  - registration_a, registration_b: values registered with the owner (0 = none); b is the word
//    every call sent on the connection records (the peer's principal id once a ticket is taken);
//  - further: 0 at construction.
// Then its own: the delegate (not owned, not counted; 0 while unbound) and a one-shot
// notification (a function address, 0 for none) with the word handed to it by address.
struct ForwardingConnectionRecord {
  vdk::be_u32 table;
  vdk::be_u32 owner;
  shared_objects::EndpointAddressRecord address;
  vdk::be_u32 attached_value;
  vdk::be_u32 front;
  vdk::be_u32 registration_a;
  vdk::be_u32 registration_b;
  vdk::be_u32 further;
  vdk::be_u32 delegate;
  vdk::be_u32 notification;
  vdk::be_u32 notification_context;
};
VDK_RECORD_SIZE(ForwardingConnectionRecord, 116);
VDK_RECORD_OFFSET(ForwardingConnectionRecord, attached_value, 84);
VDK_RECORD_OFFSET(ForwardingConnectionRecord, front, 88);
VDK_RECORD_OFFSET(ForwardingConnectionRecord, registration_a, 92);
VDK_RECORD_OFFSET(ForwardingConnectionRecord, registration_b, 96);
VDK_RECORD_OFFSET(ForwardingConnectionRecord, delegate, 104);
VDK_RECORD_OFFSET(ForwardingConnectionRecord, notification, 108);
VDK_RECORD_OFFSET(ForwardingConnectionRecord, notification_context, 112);
// The base fields are the transport connection's, one for one.
static_assert(offsetof(ForwardingConnectionRecord, owner) ==
              offsetof(connection_manager::TransportConnection, stream));
static_assert(offsetof(ForwardingConnectionRecord, address) ==
              offsetof(connection_manager::TransportConnection, peer));
static_assert(offsetof(ForwardingConnectionRecord, attached_value) ==
              offsetof(connection_manager::TransportConnection, listener));
static_assert(offsetof(ForwardingConnectionRecord, front) ==
              offsetof(connection_manager::TransportConnection, base_word));
static_assert(offsetof(ForwardingConnectionRecord, registration_a) ==
              offsetof(connection_manager::TransportConnection, registration1));
static_assert(offsetof(ForwardingConnectionRecord, registration_b) ==
              offsetof(connection_manager::TransportConnection, registration2));
static_assert(offsetof(ForwardingConnectionRecord, further) ==
              offsetof(connection_manager::TransportConnection, users));

// WrappingTransport: a transport over an inner one, after the service-host user base (kind 3,
// base word 0, value 0; the flag byte 1 when the base holds a reference to the slot-1 service
// object of its instance, which it takes when there is one):
//  - inner: the transport the forwarded operations go to (not owned); 0 until set;
//  - endpoint: the ticket server endpoint (TicketServerEndpointRecord), owned;
//  - second_holder: a second context holder, owned;
//  - context: the connection context both holders are bound to (not owned, not counted here).
struct WrappingTransportRecord {
  connection_manager::ServiceHostUser base;
  vdk::be_u32 inner;
  vdk::be_u32 endpoint;
  vdk::be_u32 second_holder;
  vdk::be_u32 context;
};
VDK_RECORD_SIZE(WrappingTransportRecord, 36);
VDK_RECORD_OFFSET(WrappingTransportRecord, inner, 20);
VDK_RECORD_OFFSET(WrappingTransportRecord, endpoint, 24);
VDK_RECORD_OFFSET(WrappingTransportRecord, second_holder, 28);
VDK_RECORD_OFFSET(WrappingTransportRecord, context, 32);

// The wrapping transport's kind word (the base's first constructor argument) and the address
// kind it serves.
inline constexpr uint32_t kWrappingTransportKind = 3;
inline constexpr int32_t kWrappingAddressKind = 2;

}  // namespace tavo::online::call_handlers
