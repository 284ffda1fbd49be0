// Records of the endpoint links (big-endian fields, 32-bit guest pointers): the endpoint-link
// operation, the link endpoint objects and the held connection as the operation uses them, and
// the transport binding of a peer endpoint's transport.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>

#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/connection_manager/service_host/service_host_records.h"
#include "online/core_runtime/async/async_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/results_records.h"
#include "online/remote_calls/remote_calls_protocol_records.h"
#include "online/remote_calls/service_objects/service_object_records.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::remote_calls {

// An element of the operation's address list: an endpoint address and the number it goes with.
// It is the address-value record of the client proxies (the method-2 reply fills the same list).
using LinkAddressEntry = client_proxies::AddressValueRecord;

// The endpoint-link operation: an asynchronous operation (owner word 2) that links an endpoint
// object to a peer through two remote calls and a link phase. In declaration order:
//  - phase: 0 address, 1 calls, 2 decision, 3 link, 4 final, 5 finished;
//  - first_call: the registration call (no counted object);
//  - tracked_registration: the object the registration call tracks for this link (0: none yet);
//  - first_holder, second_holder: owned holder records, each holding one reference;
//  - second_call: the address call (method 2 of the secondary service's client);
//  - step_context: the link phase's call;
//  - endpoint: the endpoint object being linked; peer: its peer once the link phase has one;
//  - address_list: LinkAddressEntry elements (its head from the framework allocator);
//  - local_address, target_address (a copy of the endpoint's address at construction);
//  - result: 0x00010001 at construction; what the operation ends with;
//  - b, completion (endpoint, result, address of linked_object), linked_object (*c);
//  - deadline: now + time-out, 0 for none;
//  - second_parameter, first_parameter: the target address's two numeric parameters;
//  - shared_object: a reference-counted object held by the link (0: none);
//  - reply_flag: where the address call's reply puts its bool (each operation its own word, so
//    that two links never write one shared cell).
struct EndpointLinkOperationRecord {
  core_runtime::AsyncOperationRecord base;
  vdk::be_u32 phase;
  client_proxies::ClientCallRecord first_call;
  vdk::be_u32 tracked_registration;
  vdk::be_u32 first_holder;
  vdk::be_u32 second_holder;
  client_proxies::ClientCallRecord second_call;
  foundation::CallContextRecord step_context;
  vdk::be_u32 endpoint;
  vdk::be_u32 peer;
  strings::LinkedList address_list;
  shared_objects::EndpointAddressRecord local_address;
  foundation::FrameworkResult result;
  shared_objects::EndpointAddressRecord target_address;
  vdk::be_u32 b;
  vdk::be_u32 completion;
  vdk::be_u32 linked_object;
  vdk::be_u64 deadline;
  vdk::be_u32 second_parameter;
  vdk::be_u32 first_parameter;
  vdk::be_u32 shared_object;
  vdk::be_u32 reply_flag;
};
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, phase, 56);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, first_call, 60);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, tracked_registration, 156);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, first_holder, 160);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, second_holder, 164);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, second_call, 168);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, step_context, 264);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, endpoint, 336);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, peer, 340);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, address_list, 344);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, local_address, 352);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, result, 428);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, target_address, 440);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, b, 516);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, completion, 520);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, linked_object, 524);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, deadline, 528);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, second_parameter, 536);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, first_parameter, 540);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, shared_object, 544);
VDK_RECORD_OFFSET(EndpointLinkOperationRecord, reply_flag, 548);
VDK_RECORD_SIZE(EndpointLinkOperationRecord, 552);

// An endpoint object or its peer as the link operation uses them: the held connection in the
// second word and the two registration words where the holder routines keep them
// (foundation/objects/holder_attachments.h: +4, +56, +60); then the forward link (on the
// endpoint: its peer), the back link (on the peer: its endpoint), the endpoint's link argument,
// its one-shot callback (endpoint, argument, value, address of callback_context) and the
// callback's context block, and the endpoint's address.
struct LinkEndpointRecord {
  vdk::be_u32 table;
  vdk::be_u32 held;
  vdk::Pad<48> base_words;
  vdk::be_u32 registration_a;
  vdk::be_u32 registration_b;
  vdk::be_u32 forward_link;
  vdk::be_u32 back_link;
  vdk::be_u32 link_argument;
  vdk::be_u32 callback;
  vdk::be_u32 callback_context[4];
  shared_objects::EndpointAddressRecord address;
};
VDK_RECORD_OFFSET(LinkEndpointRecord, held, 4);
VDK_RECORD_OFFSET(LinkEndpointRecord, registration_a, 56);
VDK_RECORD_OFFSET(LinkEndpointRecord, registration_b, 60);
VDK_RECORD_OFFSET(LinkEndpointRecord, forward_link, 64);
VDK_RECORD_OFFSET(LinkEndpointRecord, back_link, 68);
VDK_RECORD_OFFSET(LinkEndpointRecord, link_argument, 72);
VDK_RECORD_OFFSET(LinkEndpointRecord, callback, 76);
VDK_RECORD_OFFSET(LinkEndpointRecord, callback_context, 80);
VDK_RECORD_OFFSET(LinkEndpointRecord, address, 96);
VDK_RECORD_SIZE(LinkEndpointRecord, 172);

// The held connection of a link endpoint as the call phase reads it: its primary service (a timed
// service client, whose fourth member, the reply container, starts the registration call and
// tracks the registration object), its secondary service (a registry user whose embedded protocol
// client, right after that base, carries the address call) and its parameter record (whose third
// word is the registration call's word).
struct LinkHeldConnectionRecord {
  vdk::be_u32 table;
  vdk::be_u32 primary_service;
  vdk::be_u32 secondary_service;
  vdk::be_u32 parameter_record;
};
VDK_RECORD_OFFSET(LinkHeldConnectionRecord, primary_service, 4);
VDK_RECORD_OFFSET(LinkHeldConnectionRecord, secondary_service, 8);
VDK_RECORD_OFFSET(LinkHeldConnectionRecord, parameter_record, 12);
VDK_RECORD_SIZE(LinkHeldConnectionRecord, 16);
inline constexpr uint32_t kPrimaryServiceReplyContainerOffset =
    static_cast<uint32_t>(offsetof(TimedServiceClientRecord, reply_container));
inline constexpr uint32_t kSecondaryServiceClientOffset =
    static_cast<uint32_t>(sizeof(ProtocolRegistryUserRecord));
inline constexpr uint32_t kParameterRecordWordOffset = 8;

// The transport binding: the service-host user base (kind 3, value 0, a reference on the slot-1
// service object), the word copied from its transport (0 until bound), the owned service client
// and second service object (0 when refused) and its identity word (0 when made; an open-link
// refuses a binding that already has one with 0x80030001).
struct TransportBindingRecord {
  connection_manager::ServiceHostUser base;
  vdk::be_u32 transport_word;
  vdk::be_u32 service_client;
  vdk::be_u32 second_service;
  vdk::be_u32 identity;
};
VDK_RECORD_OFFSET(TransportBindingRecord, transport_word, 20);
VDK_RECORD_OFFSET(TransportBindingRecord, service_client, 24);
VDK_RECORD_OFFSET(TransportBindingRecord, second_service, 28);
VDK_RECORD_OFFSET(TransportBindingRecord, identity, 32);
VDK_RECORD_SIZE(TransportBindingRecord, 36);

// The second service object of a transport binding: a registry user (kind 2) whose embedded
// protocol client, right after that base, is the address-exchange service's client (protocol
// id 11): the secondary service whose method 2 an endpoint link's address call goes through.
struct SecondLinkServiceRecord {
  ProtocolRegistryUserRecord user;
  client_proxies::ServiceProtocolClientRecord client;
};
VDK_RECORD_OFFSET(SecondLinkServiceRecord, client, 16);
VDK_RECORD_SIZE(SecondLinkServiceRecord, 76);
static_assert(offsetof(SecondLinkServiceRecord, client) == kSecondaryServiceClientOffset);

// A peer endpoint's marker: a reference-counted object (count 1 when made) that only carries its
// owning endpoint; it serves as an entry of the object registry. Two classes, one per marker
// field of the endpoint.
struct EndpointMarkerRecord {
  foundation::RefCountedRecord base;
  vdk::be_u32 owner;
};
VDK_RECORD_OFFSET(EndpointMarkerRecord, owner, 8);
VDK_RECORD_SIZE(EndpointMarkerRecord, 12);

// The registration an endpoint link's first call obtains (link_registration.h): a counted object
// of the base class (count 1 for the link that asked) with the registration's key (the link's
// second address parameter) and the word of the endpoint's parameter record.
struct LinkRegistrationRecord {
  foundation::RefCountedRecord base;
  vdk::be_u32 key;
  vdk::be_u32 word;
};
VDK_RECORD_OFFSET(LinkRegistrationRecord, key, 8);
VDK_RECORD_OFFSET(LinkRegistrationRecord, word, 12);
VDK_RECORD_SIZE(LinkRegistrationRecord, 16);

// The task that obtains it: a timed operation with the caller's call id, the registration's key
// and word, and the place the registration is written to (the link operation's tracked word).
struct LinkRegistrationTaskRecord {
  core_runtime::TimedOperationRecord base;
  vdk::be_u32 call_id;
  vdk::be_u32 key;
  vdk::be_u32 word;
  vdk::be_u32 out;
};
VDK_RECORD_OFFSET(LinkRegistrationTaskRecord, call_id, 88);
VDK_RECORD_OFFSET(LinkRegistrationTaskRecord, out, 100);
VDK_RECORD_SIZE(LinkRegistrationTaskRecord, 104);

}  // namespace tavo::online::remote_calls
