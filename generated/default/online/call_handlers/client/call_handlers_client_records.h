// Records of the remote-call service's client side as they lie in guest memory (big-endian,
// 32-bit guest pointers): the request records a service or a client entry point keeps for a
// request it carries out later, the job operations the client entry points run (only the members
// their teardown releases, in declaration order after the timed-operation base; the plain words
// between them are their owners'), the endpoint operation's readiness words and the polled call
// task.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/core_runtime/async/async_records.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/results/results_records.h"
#include "online/foundation/text/text_records.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/shared_objects/buffers/shared_objects_buffer_records.h"
#include "online/shared_objects/shared_objects_sink_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::call_handlers {

// --- Request records -------------------------------------------------------------------------

// One address of a request (also AddressEntry of the request records; another class than the
// ticket request's resolved AddressEntryRecord): text A, a 16-bit number, texts B and C.
struct RequestAddressEntry {
  strings::FrameworkString text_a;
  vdk::be_u16 number;
  vdk::Pad<2> pad;
  strings::FrameworkString text_b;
  strings::FrameworkString text_c;
};
VDK_RECORD_SIZE(RequestAddressEntry, 16);
VDK_RECORD_OFFSET(RequestAddressEntry, number, 4);
VDK_RECORD_OFFSET(RequestAddressEntry, text_b, 8);
VDK_RECORD_OFFSET(RequestAddressEntry, text_c, 12);

// Three addresses in a row (also AddressRecord).
struct RequestAddress {
  RequestAddressEntry entries[3];
};
VDK_RECORD_SIZE(RequestAddress, 48);

// The base of every request record (also RequestRecord): its class, a word its owner sets (no
// constructor writes it), the name and a second text (empty at construction).
struct RequestRecordFields {
  vdk::be_u32 table;
  vdk::be_u32 reserved;
  strings::FrameworkString name;
  strings::FrameworkString second_text;
};
VDK_RECORD_SIZE(RequestRecordFields, 16);
VDK_RECORD_OFFSET(RequestRecordFields, name, 8);
VDK_RECORD_OFFSET(RequestRecordFields, second_text, 12);

// A request about an address (also AddressRequestRecord).
struct AddressRequestFields {
  RequestRecordFields base;
  RequestAddress address;
  strings::FrameworkString first_text;
  strings::FrameworkString second_text;
  vdk::be_u32 number;
};
VDK_RECORD_SIZE(AddressRequestFields, 76);
VDK_RECORD_OFFSET(AddressRequestFields, address, 16);
VDK_RECORD_OFFSET(AddressRequestFields, first_text, 64);
VDK_RECORD_OFFSET(AddressRequestFields, number, 72);

// With two further numbers (also AddressRequestRecordEx).
struct AddressRequestExFields {
  AddressRequestFields base;
  vdk::be_u32 first_extra;
  vdk::be_u32 second_extra;
};
VDK_RECORD_SIZE(AddressRequestExFields, 84);
VDK_RECORD_OFFSET(AddressRequestExFields, first_extra, 76);

// A request that carries an object of its own (also HolderRequestRecord): the taken object is a
// clone of the caller's, owned by the record.
struct HolderRequestFields {
  RequestRecordFields base;
  vdk::be_u32 first_number;
  strings::FrameworkString first_text;
  strings::FrameworkString second_text;
  vdk::be_u32 second_number;
  protocol_types::OwningPointerRecord taken;
  vdk::be_u32 third_number;
};
VDK_RECORD_SIZE(HolderRequestFields, 44);
VDK_RECORD_OFFSET(HolderRequestFields, first_number, 16);
VDK_RECORD_OFFSET(HolderRequestFields, second_number, 28);
VDK_RECORD_OFFSET(HolderRequestFields, taken, 32);
VDK_RECORD_OFFSET(HolderRequestFields, third_number, 40);

// --- Job operations ----------------------------------------------------------------------------

// A job operation that issues up to four remote calls: two optional text copies (characters of
// category-9 blocks, 0 when not given), three names, three result holders, two results preset to
// the default failure, two owned auxiliary objects and the four calls.
struct QuadCallOperationFields {
  core_runtime::TimedOperationRecord timed;
  vdk::be_u32 text_copy_a;
  strings::FrameworkString first_name;
  strings::FrameworkString second_name;
  vdk::be_u32 text_copy_b;
  strings::FrameworkString third_name;
  protocol_types::OwningPointerRecord holders[3];
  foundation::FrameworkResult results[2];
  vdk::be_u32 auxiliary_a;
  vdk::be_u32 auxiliary_b;
  client_proxies::ClientCallRecord calls[4];
};
VDK_RECORD_SIZE(QuadCallOperationFields, 548);
VDK_RECORD_OFFSET(QuadCallOperationFields, text_copy_a, 88);
VDK_RECORD_OFFSET(QuadCallOperationFields, holders, 108);
VDK_RECORD_OFFSET(QuadCallOperationFields, auxiliary_a, 156);
VDK_RECORD_OFFSET(QuadCallOperationFields, calls, 164);

// One remote call whose results go back through three holders: two names around a text copy,
// the holders, a payload, the inner call state, the call and an owned extra object.
struct ResultHolderOperationFields {
  core_runtime::TimedOperationRecord timed;
  strings::FrameworkString first_name;
  vdk::be_u32 text_copy;
  strings::FrameworkString second_name;
  protocol_types::OwningPointerRecord holders[3];
  core_runtime::ByteArrayRecord payload;
  foundation::CallContextRecord inner_call;
  client_proxies::ClientCallRecord call;
  vdk::be_u32 extra;
};
VDK_RECORD_SIZE(ResultHolderOperationFields, 316);
VDK_RECORD_OFFSET(ResultHolderOperationFields, holders, 100);
VDK_RECORD_OFFSET(ResultHolderOperationFields, payload, 124);
VDK_RECORD_OFFSET(ResultHolderOperationFields, inner_call, 144);
VDK_RECORD_OFFSET(ResultHolderOperationFields, call, 216);
VDK_RECORD_OFFSET(ResultHolderOperationFields, extra, 312);

// One remote call with a payload buffer and a name (PayloadOperation has the same members without
// the name).
struct NamedPayloadOperationFields {
  core_runtime::TimedOperationRecord timed;
  foundation::CallContextRecord inner_call;
  core_runtime::ByteArrayRecord payload;
  strings::FrameworkString name;
  vdk::be_u32 text_copy;
  client_proxies::ClientCallRecord call;
  shared_objects::PooledBufferRecord buffer;
};
VDK_RECORD_SIZE(NamedPayloadOperationFields, 304);
VDK_RECORD_OFFSET(NamedPayloadOperationFields, name, 180);
VDK_RECORD_OFFSET(NamedPayloadOperationFields, call, 188);
VDK_RECORD_OFFSET(NamedPayloadOperationFields, buffer, 284);

struct PayloadOperationFields {
  core_runtime::TimedOperationRecord timed;
  foundation::CallContextRecord inner_call;
  core_runtime::ByteArrayRecord payload;
  vdk::be_u32 text_copy;
  client_proxies::ClientCallRecord call;
  shared_objects::PooledBufferRecord buffer;
};
VDK_RECORD_SIZE(PayloadOperationFields, 300);
VDK_RECORD_OFFSET(PayloadOperationFields, text_copy, 180);

// One remote call with a message buffer and a result preset to the default failure.
struct BufferCallOperationFields {
  core_runtime::TimedOperationRecord timed;
  client_proxies::ClientCallRecord call;
  shared_objects::PooledBufferRecord buffer;
  foundation::FrameworkResult result;
};
VDK_RECORD_SIZE(BufferCallOperationFields, 216);
VDK_RECORD_OFFSET(BufferCallOperationFields, buffer, 184);

// A job operation that works on a system handle (all ones when none is open) and an owned plain
// data block.
struct HandleOperationFields {
  core_runtime::TimedOperationRecord timed;
  strings::FrameworkString name;
  vdk::be_u32 handle;
  vdk::be_u32 data_block;
};
VDK_RECORD_SIZE(HandleOperationFields, 100);
VDK_RECORD_OFFSET(HandleOperationFields, handle, 92);

inline constexpr uint32_t kNoSystemHandle = 0xFFFFFFFF;

// The endpoint operation (an asynchronous operation with two client calls, a call state, two
// endpoint addresses, three reference words bound one by one, and its readiness: 1 not ready,
// 3 ready).
struct EndpointOperationFields {
  core_runtime::AsyncOperationRecord base;
  client_proxies::ClientCallRecord calls[2];
  foundation::CallContextRecord call;
  shared_objects::EndpointAddressRecord addresses[2];
  vdk::be_u32 references[3];
  vdk::be_u32 readiness;
};
VDK_RECORD_SIZE(EndpointOperationFields, 488);
VDK_RECORD_OFFSET(EndpointOperationFields, references, 472);
VDK_RECORD_OFFSET(EndpointOperationFields, readiness, 484);

inline constexpr uint32_t kEndpointNotReady = 1;
inline constexpr uint32_t kEndpointReady = 3;

// --- The polled call task ----------------------------------------------------------------------

// The base of the timed client tasks run step by step: two texts, the task's call, a handle word,
// a text builder object, an owned six-word auxiliary record (0 when it could not be had), two
// words of the creator and the deadline (0: none). The derived tasks add their own fields after
// it: a polled request keeps a request state and three request words, an addressed task the
// address record whose third word is the IPv4 address it names itself by.
struct PolledCallTaskFields {
  core_runtime::TimedOperationRecord timed;
  strings::FrameworkString first_text;
  strings::FrameworkString second_text;
  foundation::CallContextRecord call;
  vdk::be_u32 handle;
  shared_objects::TextSinkRecord builder;
  vdk::be_u32 auxiliary;
  vdk::be_u32 first_word;
  vdk::be_u32 second_word;
  vdk::be_u64 deadline;
};
VDK_RECORD_SIZE(PolledCallTaskFields, 468);
VDK_RECORD_OFFSET(PolledCallTaskFields, call, 96);
VDK_RECORD_OFFSET(PolledCallTaskFields, handle, 168);
VDK_RECORD_OFFSET(PolledCallTaskFields, builder, 172);
VDK_RECORD_OFFSET(PolledCallTaskFields, auxiliary, 448);
VDK_RECORD_OFFSET(PolledCallTaskFields, deadline, 460);

// A polled request task: the base, its request state (signed) and its three request words.
struct PolledRequestTaskFields {
  PolledCallTaskFields task;
  vdk::be_s32 request_state;
  vdk::be_u32 request_words[3];
};
VDK_RECORD_SIZE(PolledRequestTaskFields, 484);

// An addressed task: the base and the address record it is named by (its third word the IPv4
// address, most significant byte first).
struct AddressedTaskFields {
  PolledCallTaskFields task;
  vdk::be_u32 address_record;
};
VDK_RECORD_SIZE(AddressedTaskFields, 472);

// The six-word auxiliary record (four leading words cleared at construction).
struct AuxiliaryRecord {
  vdk::be_u32 words[6];
};
VDK_RECORD_SIZE(AuxiliaryRecord, 24);

// --- Call events -------------------------------------------------------------------------------

// What the call-event handler reads of an event (its class and kind word: 2 signalled, 4
// cancelled) and of its target cell (the signalled byte and the call context it may cancel).
struct CallEventView {
  vdk::be_u32 table;
  vdk::be_u32 kind;
};
VDK_RECORD_SIZE(CallEventView, 8);
struct CallEventTarget {
  vdk::be_u8 signalled;
  vdk::Pad<3> pad;
  vdk::be_u32 call;
};
VDK_RECORD_SIZE(CallEventTarget, 8);
inline constexpr uint32_t kCallEventSignalled = 2;
inline constexpr uint32_t kCallEventCancelled = 4;

}  // namespace tavo::online::call_handlers
