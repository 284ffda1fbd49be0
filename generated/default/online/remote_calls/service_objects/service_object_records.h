// Records of the forwarding routines as they lie in guest memory (big-endian, 32-bit guest
// pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/async/async_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/results_records.h"
#include "online/foundation/text/text_records.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/remote_calls/remote_calls_protocol_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::remote_calls {

// The arguments of a method-27 call kept together (service_facade_forwarders.h:
// ForwardToRecordCall): three FrameworkStrings around the protocol client, a u32, an object
// holder, a word the call does not read and the out-value's place (a u32).
struct RecordCallRecord {
  vdk::be_u32 text_a;
  vdk::be_u32 client;
  vdk::be_u32 text_b;
  vdk::be_u32 text_c;
  vdk::be_u32 value;
  protocol_types::OwningPointerRecord holder;
  vdk::be_u32 unread;
  vdk::be_u32 out;
};
VDK_RECORD_SIZE(RecordCallRecord, 36);
VDK_RECORD_OFFSET(RecordCallRecord, value, 16);
VDK_RECORD_OFFSET(RecordCallRecord, holder, 20);
VDK_RECORD_OFFSET(RecordCallRecord, out, 32);

// An element of a map of u32 keys to u32 values (small_service_routines.h: SetMapEntry).
struct U32MapElement {
  vdk::be_u32 key;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(U32MapElement, 8);

// Two lists of u32 values, then a lock object (small_service_routines.h:
// ConstructListPairWithLock).
struct ListPairWithLockRecord {
  strings::LinkedList first;
  strings::LinkedList second;
  core_runtime::CriticalSectionObject lock;
};
VDK_RECORD_SIZE(ListPairWithLockRecord, 36);
VDK_RECORD_OFFSET(ListPairWithLockRecord, lock, 16);

// An ordered map, then a u32 value (small_service_routines.h: ConstructMapWithValue).
struct MapWithValueRecord {
  strings::OrderedTree map;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(MapWithValueRecord, 12);

// The timed service client (service_objects.h): a registry user of kind 1, then the data protocol
// client (a named-buffer service proxy of protocol id 10), the service data object, the reply
// container, a reserved word 0 and the deadline (framework time, 30000 ms after construction).
// Each pointer is 0 when its block was refused.
struct TimedServiceClientRecord {
  ProtocolRegistryUserRecord user;
  vdk::be_u32 client;
  vdk::be_u32 service_data;
  vdk::be_u32 reply_container;
  vdk::be_u32 reserved;
  vdk::be_u64 deadline;
};
VDK_RECORD_SIZE(TimedServiceClientRecord, 40);
VDK_RECORD_OFFSET(TimedServiceClientRecord, client, 16);
VDK_RECORD_OFFSET(TimedServiceClientRecord, service_data, 20);
VDK_RECORD_OFFSET(TimedServiceClientRecord, reply_container, 24);
VDK_RECORD_OFFSET(TimedServiceClientRecord, reserved, 28);
VDK_RECORD_OFFSET(TimedServiceClientRecord, deadline, 32);

// The service data object a timed service client owns: its class (slot 0 its deleting
// destructor) and one word, 0 at construction.
struct ServiceDataObjectRecord {
  vdk::be_u32 table;
  vdk::be_u32 word;
};
VDK_RECORD_SIZE(ServiceDataObjectRecord, 8);

// The reply container a timed service client owns: an empty word, then its owner (the client).
struct ReplyContainerRecord {
  vdk::be_u32 word;
  vdk::be_u32 owner;
};
VDK_RECORD_SIZE(ReplyContainerRecord, 8);
VDK_RECORD_OFFSET(ReplyContainerRecord, owner, 4);

// The service endpoint (service_objects.h): a registry user of kind 2 whose flag byte is the
// started flag, then its embedded service protocol client of protocol id 11 (an address-exchange
// proxy).
struct ServiceEndpointRecord {
  ProtocolRegistryUserRecord user;
  client_proxies::ServiceProtocolClientRecord client;
};
VDK_RECORD_SIZE(ServiceEndpointRecord, 76);
VDK_RECORD_OFFSET(ServiceEndpointRecord, client, 16);

// The argument record a service endpoint is started with: a counted object (its class and count
// first) whose third and fourth words go to the endpoint's start operation.
struct EndpointStartRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 first;
  vdk::be_u32 second;
};
VDK_RECORD_SIZE(EndpointStartRecord, 16);
VDK_RECORD_OFFSET(EndpointStartRecord, first, 8);

// A table of named value lists: the usable flag, then a string-list map (StringListElement,
// web_requests/web_request_records.h: a name and a vector of FrameworkString words, byte-wise
// order of the names).
struct NamedValueTableRecord {
  vdk::be_u8 usable;
  vdk::Pad<3> pad;
  strings::OrderedTree map;
};
VDK_RECORD_SIZE(NamedValueTableRecord, 12);
VDK_RECORD_OFFSET(NamedValueTableRecord, map, 4);

// A keyed service component (service_objects.h: DestroyKeyedServiceComponent): a registry user
// (the service components' base), then its owned protocol client, its owned cipher pair (a
// keyed cipher with a second key, protocol_types_cipher_records.h: DualKeyedTransformRecord) and
// its owned heap map (an 8-byte ordered tree of its own block). Each 0 when absent.
struct KeyedServiceComponentRecord {
  ProtocolRegistryUserRecord user;
  vdk::be_u32 client;
  vdk::be_u32 cipher;
  vdk::be_u32 map;
};
VDK_RECORD_SIZE(KeyedServiceComponentRecord, 28);
VDK_RECORD_OFFSET(KeyedServiceComponentRecord, client, 16);
VDK_RECORD_OFFSET(KeyedServiceComponentRecord, cipher, 20);
VDK_RECORD_OFFSET(KeyedServiceComponentRecord, map, 24);

// A named address entry (named_address_entries.h): its class, the IPv4 in-address of the
// platform's secure network layer, its name (a FrameworkString word) and its owner value.
struct NamedAddressEntryRecord {
  vdk::be_u32 table;
  vdk::be_u32 address;
  vdk::be_u32 name;
  vdk::be_u32 owner;
};
VDK_RECORD_SIZE(NamedAddressEntryRecord, 16);
VDK_RECORD_OFFSET(NamedAddressEntryRecord, name, 8);

// A timed service request (timed_service_requests.h): a timed operation, then its two texts
// (FrameworkString words), its call record, the text buffer (256 bytes inline, growable) and the
// container (a vector whose storage the request owns), the two construction values, a 64-bit value
// (0 at construction) and the heap auxiliary object (TimedServiceAuxiliaryRecord, or 0).
struct TimedServiceRequestRecord {
  core_runtime::TimedOperationRecord timed;
  vdk::be_u32 first_text;
  vdk::be_u32 second_text;
  foundation::CallContextRecord call;
  foundation::TextBuilder text_buffer;
  vdk::Pad<1> pad;
  strings::Vector container;
  vdk::be_u32 first_value;
  vdk::be_u32 second_value;
  vdk::be_u64 wide_value;
  vdk::be_u32 auxiliary;
};
VDK_RECORD_OFFSET(TimedServiceRequestRecord, first_text, 88);
VDK_RECORD_OFFSET(TimedServiceRequestRecord, call, 96);
VDK_RECORD_OFFSET(TimedServiceRequestRecord, text_buffer, 168);
VDK_RECORD_OFFSET(TimedServiceRequestRecord, container, 440);
VDK_RECORD_OFFSET(TimedServiceRequestRecord, first_value, 452);
VDK_RECORD_OFFSET(TimedServiceRequestRecord, wide_value, 460);
VDK_RECORD_OFFSET(TimedServiceRequestRecord, auxiliary, 468);
VDK_RECORD_SIZE(TimedServiceRequestRecord, 472);

// The extended request: the flag byte given at construction, a word 0 and a second call record.
struct TimedServiceRequestExRecord {
  TimedServiceRequestRecord base;
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
  vdk::be_u32 word;
  foundation::CallContextRecord second_call;
};
VDK_RECORD_OFFSET(TimedServiceRequestExRecord, flag, 472);
VDK_RECORD_OFFSET(TimedServiceRequestExRecord, word, 476);
VDK_RECORD_OFFSET(TimedServiceRequestExRecord, second_call, 480);
VDK_RECORD_SIZE(TimedServiceRequestExRecord, 552);

// The heap auxiliary object of a timed service request: one container (a vector of its own
// storage).
struct TimedServiceAuxiliaryRecord {
  strings::Vector container;
};
VDK_RECORD_SIZE(TimedServiceAuxiliaryRecord, 12);

// A request context (timed_service_requests.h): a timed operation, then its two texts
// (FrameworkString words), a counted byte block (category 9, its count word in front; 0: none),
// its call record and its client call, two results, a pooled buffer, an address, an address-pair
// record and an attached counted object (0: none).
struct RequestContextRecord {
  core_runtime::TimedOperationRecord timed;
  vdk::be_u32 first_text;
  vdk::be_u32 second_text;
  vdk::be_u32 bytes;
  foundation::CallContextRecord call;
  client_proxies::ClientCallRecord client_call;
  foundation::FrameworkResult first_result;
  foundation::FrameworkResult second_result;
  foundation::PooledBufferView buffer;
  shared_objects::EndpointAddressRecord address;
  client_proxies::AddressPairRecord pair;
  vdk::be_u32 attached;
};
VDK_RECORD_OFFSET(RequestContextRecord, bytes, 96);
VDK_RECORD_OFFSET(RequestContextRecord, call, 100);
VDK_RECORD_OFFSET(RequestContextRecord, client_call, 172);
VDK_RECORD_OFFSET(RequestContextRecord, first_result, 268);
VDK_RECORD_OFFSET(RequestContextRecord, buffer, 292);
VDK_RECORD_OFFSET(RequestContextRecord, address, 312);
VDK_RECORD_OFFSET(RequestContextRecord, pair, 388);
VDK_RECORD_OFFSET(RequestContextRecord, attached, 552);
VDK_RECORD_SIZE(RequestContextRecord, 556);

// An object that forwards a call to an inner object with the call's tag (member_forwarders.h):
// the inner object, a word the inner call gets by address, then the 64-bit tag copied from the
// call (the CallContext's connection and connection tag words).
struct TaggedForwarderRecord {
  vdk::be_u32 inner;
  vdk::be_u32 field;
  vdk::be_u32 tag_high;
  vdk::be_u32 tag_low;
};
VDK_RECORD_SIZE(TaggedForwarderRecord, 16);
VDK_RECORD_OFFSET(TaggedForwarderRecord, field, 4);
VDK_RECORD_OFFSET(TaggedForwarderRecord, tag_high, 8);

}  // namespace tavo::online::remote_calls
