// The title-server family's records as they lie in guest memory (big-endian, 32-bit guest
// pointers): the framework's address cache and its resolved records, the title-server connect
// operation with its server list, the operation that asks the cache for the built-in title
// service, and the lookup-then-open operation.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/async/async_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/results/results_records.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::remote_calls {

// The framework's one address cache: the resolved records in the order recorded (a list of
// ResolvedAddressRecord pointers holding no reference: a record leaves it when it is destroyed),
// the pending lookups (a list of KeyedNamedMap pointers the cache owns: key, name, call id ->
// address of the caller's counted-reference word) and the cache's own lock, taken before the
// master lock.
struct AddressCacheRecord {
  strings::LinkedList resolved_records;
  strings::LinkedList pending_lookups;
  core_runtime::CriticalSectionHolder cache_lock;
};
VDK_RECORD_SIZE(AddressCacheRecord, 20);
VDK_RECORD_OFFSET(AddressCacheRecord, pending_lookups, 8);
VDK_RECORD_OFFSET(AddressCacheRecord, cache_lock, 16);

// A counted object (its count at +4, its self-destruction slot 1): a secure address resolved for
// a key and a name.
struct ResolvedAddressRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 secure_address;
  strings::FrameworkString name;
  vdk::be_u32 key;
};
VDK_RECORD_SIZE(ResolvedAddressRecord, 20);
VDK_RECORD_OFFSET(ResolvedAddressRecord, secure_address, 8);
VDK_RECORD_OFFSET(ResolvedAddressRecord, name, 12);
VDK_RECORD_OFFSET(ResolvedAddressRecord, key, 16);

// One record of the console's title-server enumeration: the server's IPv4 address, its flags and
// its server-information text (NUL-terminated within the 200 bytes).
inline constexpr uint32_t kTitleServerInfoBytes = 200;
struct TitleServerInfoRecord {
  vdk::be_u32 address;
  vdk::be_u32 flags;
  uint8_t info[kTitleServerInfoBytes];
};
VDK_RECORD_SIZE(TitleServerInfoRecord, 208);

// The servers one enumeration returns at most.
inline constexpr uint32_t kTitleServerListCount = 10;

// The title-server connect operation, a timed operation (owner word 0): the key of the wanted
// service, a copy of the lookup's name (the enumeration's server-information filter), the
// enumerator handle (0xFFFFFFFF: none), the number of servers returned, the chosen server's secure
// address, the returned server records and the enumeration's overlapped block (0: none).
struct TitleServerConnectOperationRecord {
  core_runtime::TimedOperationRecord base;
  vdk::be_u32 key;
  strings::FrameworkString server_filter;
  vdk::be_u32 enum_handle;
  vdk::be_u32 server_count;
  vdk::be_u32 secure_address;
  TitleServerInfoRecord server_list[kTitleServerListCount];
  vdk::be_u32 overlapped;
};
VDK_RECORD_OFFSET(TitleServerConnectOperationRecord, key, 88);
VDK_RECORD_OFFSET(TitleServerConnectOperationRecord, server_filter, 92);
VDK_RECORD_OFFSET(TitleServerConnectOperationRecord, enum_handle, 96);
VDK_RECORD_OFFSET(TitleServerConnectOperationRecord, server_count, 100);
VDK_RECORD_OFFSET(TitleServerConnectOperationRecord, secure_address, 104);
VDK_RECORD_OFFSET(TitleServerConnectOperationRecord, server_list, 108);
VDK_RECORD_OFFSET(TitleServerConnectOperationRecord, overlapped, 2188);
VDK_RECORD_SIZE(TitleServerConnectOperationRecord, 2192);

// The console's overlapped block the enumeration completes: seven words.
inline constexpr uint32_t kEnumerationOverlappedBytes = 28;

// An operation that may need the built-in title service's address before it goes on: a timed
// operation, whether it wants the address, the counted-reference word the resolved record lands
// in, the CallContext of the lookup, and the three steps it goes on with (code addresses its
// class fills: without an address, with the address, after a lookup ended).
struct TitleServerAddressOperationRecord {
  core_runtime::TimedOperationRecord base;
  vdk::be_u8 want_address;
  vdk::Pad<3> pad;
  vdk::be_u32 address_record;
  foundation::CallContextRecord lookup_context;
  vdk::be_u32 step_without_address;
  vdk::be_u32 step_with_address;
  vdk::be_u32 step_after_lookup;
  vdk::be_u32 step_descriptor;
};
VDK_RECORD_OFFSET(TitleServerAddressOperationRecord, want_address, 88);
VDK_RECORD_OFFSET(TitleServerAddressOperationRecord, address_record, 92);
VDK_RECORD_OFFSET(TitleServerAddressOperationRecord, lookup_context, 96);
VDK_RECORD_OFFSET(TitleServerAddressOperationRecord, step_without_address, 168);
VDK_RECORD_SIZE(TitleServerAddressOperationRecord, 184);

// The lookup-then-open operation: a timed request operation (the caller's call id at 88, its
// completion target at 92) that asks its lookup service (slot 1: (service, lookup call) ->
// started) for the server, then opens the peer endpoint's link to it within one deadline. Its
// finish is slot 12 (operation, result by value). The account name and the password are secrets.
struct LookupAndOpenLinkOperationRecord {
  core_runtime::TimedOperationRecord base;
  vdk::be_u32 call_id;
  vdk::be_u32 target;
  strings::FrameworkString account_name;
  strings::FrameworkString password;
  vdk::be_u32 link_out;
  vdk::be_u32 extra_out1;
  vdk::be_u32 extra_out2;
  foundation::CallContextRecord open_call;
  foundation::CallContextRecord lookup_call;
  vdk::be_u32 lookup_service;
  strings::FrameworkString target_host;
  vdk::be_u16 target_port;
  vdk::be_u8 lookup_retried;
  vdk::Pad<1> pad;
  vdk::be_u64 deadline;
  vdk::be_u32 endpoint;
  vdk::Pad<4> pad_end;
};
VDK_RECORD_OFFSET(LookupAndOpenLinkOperationRecord, call_id, 88);
VDK_RECORD_OFFSET(LookupAndOpenLinkOperationRecord, account_name, 96);
VDK_RECORD_OFFSET(LookupAndOpenLinkOperationRecord, open_call, 116);
VDK_RECORD_OFFSET(LookupAndOpenLinkOperationRecord, lookup_call, 188);
VDK_RECORD_OFFSET(LookupAndOpenLinkOperationRecord, lookup_service, 260);
VDK_RECORD_OFFSET(LookupAndOpenLinkOperationRecord, target_port, 268);
VDK_RECORD_OFFSET(LookupAndOpenLinkOperationRecord, deadline, 272);
VDK_RECORD_OFFSET(LookupAndOpenLinkOperationRecord, endpoint, 280);
VDK_RECORD_SIZE(LookupAndOpenLinkOperationRecord, 288);

// A task that stops and then deletes an endpoint object (a polymorphic object embedding a
// lifecycle object two words in, its slot 0 the deleting destructor) before it ends its request:
// a timed request operation (the caller's call id at 88, the request's attached object at 92,
// told through its slot 1 when the request closes), then the endpoint (0 once deleted).
struct EndpointStopTaskRecord {
  core_runtime::TimedOperationRecord base;
  vdk::be_u32 call_id;
  vdk::be_u32 attached;
  vdk::be_u32 endpoint;
  vdk::Pad<4> pad;
};
VDK_RECORD_OFFSET(EndpointStopTaskRecord, call_id, 88);
VDK_RECORD_OFFSET(EndpointStopTaskRecord, attached, 92);
VDK_RECORD_OFFSET(EndpointStopTaskRecord, endpoint, 96);
VDK_RECORD_SIZE(EndpointStopTaskRecord, 104);

// The title-server connect task: a request task (the caller's call id at 88, no owner) carrying
// the twelve words it was issued with ({name, address field, port, first out, text, key, second
// out, 3, 0, 0, two spare words}; the name and the text are copies the task owns), the context
// of its address lookup, the counted-reference word the cache fills with the resolved record,
// the key asked for, whether PrepareConnect readied the task and whether the name given could
// not be copied (not in guest memory, or too long for any enumeration).
inline constexpr uint32_t kTitleServerConnectWords = 12;
struct TitleServerConnectTaskRecord {
  core_runtime::TimedOperationRecord base;
  vdk::be_u32 call_id;
  vdk::be_u32 owner;
  vdk::be_u32 words[kTitleServerConnectWords];
  foundation::CallContextRecord lookup_call;
  vdk::be_u32 address_record;
  vdk::be_u32 key;
  vdk::be_u8 prepared;
  vdk::be_u8 name_refused;
  vdk::Pad<6> pad;
};
VDK_RECORD_OFFSET(TitleServerConnectTaskRecord, call_id, 88);
VDK_RECORD_OFFSET(TitleServerConnectTaskRecord, owner, 92);
VDK_RECORD_OFFSET(TitleServerConnectTaskRecord, words, 96);
VDK_RECORD_OFFSET(TitleServerConnectTaskRecord, lookup_call, 144);
VDK_RECORD_OFFSET(TitleServerConnectTaskRecord, address_record, 216);
VDK_RECORD_OFFSET(TitleServerConnectTaskRecord, key, 220);
VDK_RECORD_OFFSET(TitleServerConnectTaskRecord, prepared, 224);
VDK_RECORD_OFFSET(TitleServerConnectTaskRecord, name_refused, 225);
VDK_RECORD_SIZE(TitleServerConnectTaskRecord, 232);

// The header lines of a connection request: `count` pointers to C strings at `lines`.
struct RequestHeaderListRecord {
  vdk::be_u32 lines;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(RequestHeaderListRecord, 8);

// A request through the framework's connection manager: a plain operation run by its phase word
// (0 set-up, 1 and 2 preparation, 3 the request, 4 reporting, 5 done). The request stream (a
// BitStreamRecord whose buffer is sent) and the reply stream (one made for each request) are
// blocks the operation owns; the owner record's first word is the connection manager; the final
// result is what the reporting phase leaves for the owner; the deadline is in framework
// milliseconds (0 none); the transfer slot holds the manager's transfer object with a reference
// of the operation's own; the body (bytes and length) is what PrepareConnectionRequest puts into
// the request stream.
struct ConnectionRequestOperationRecord {
  core_runtime::AsyncOperationRecord base;
  vdk::be_u32 phase;
  vdk::be_u32 request_stream;
  vdk::be_u32 reply_stream;
  foundation::CallContextRecord request_call;
  vdk::be_u32 owner_record;
  vdk::be_u32 address;
  vdk::be_u32 target;
  foundation::FrameworkResult final_result;
  vdk::Pad<4> pad;
  vdk::be_u64 deadline;
  vdk::be_u32 transfer;
  RequestHeaderListRecord headers;
  vdk::be_u32 body;
  vdk::be_u32 body_length;
  vdk::Pad<4> pad2;
};
VDK_RECORD_OFFSET(ConnectionRequestOperationRecord, phase, 56);
VDK_RECORD_OFFSET(ConnectionRequestOperationRecord, request_stream, 60);
VDK_RECORD_OFFSET(ConnectionRequestOperationRecord, reply_stream, 64);
VDK_RECORD_OFFSET(ConnectionRequestOperationRecord, request_call, 68);
VDK_RECORD_OFFSET(ConnectionRequestOperationRecord, owner_record, 140);
VDK_RECORD_OFFSET(ConnectionRequestOperationRecord, address, 144);
VDK_RECORD_OFFSET(ConnectionRequestOperationRecord, target, 148);
VDK_RECORD_OFFSET(ConnectionRequestOperationRecord, final_result, 152);
VDK_RECORD_OFFSET(ConnectionRequestOperationRecord, deadline, 168);
VDK_RECORD_OFFSET(ConnectionRequestOperationRecord, transfer, 176);
VDK_RECORD_OFFSET(ConnectionRequestOperationRecord, headers, 180);
VDK_RECORD_OFFSET(ConnectionRequestOperationRecord, body, 188);
VDK_RECORD_SIZE(ConnectionRequestOperationRecord, 200);

}  // namespace tavo::online::remote_calls
