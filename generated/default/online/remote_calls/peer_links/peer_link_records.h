// The records of a peer endpoint's link and of the two operations that open it, as they lie in
// guest memory: the link (PeerLinkRecord), the open-link operation whose account is a name and a
// password (OpenLinkOperationRecord) and its twin whose account is a held data object
// (OpenLinkWithObjectsOperationRecord).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/core_runtime/async/async_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/results_records.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::remote_calls {

// PeerLink: a reference-counted record through which a peer endpoint reaches its server: the
// server's reply word of the last query (2: no secondary connection needed), the linked flag (1
// once the server answered 2), the account name and password (secrets: never logged, wiped when
// freed), the transport (not owned by the link: the link release takes it down) and the primary
// and secondary connections the open-link steps hand over to it.
struct PeerLinkRecord {
  foundation::RefCountedRecord base;
  vdk::be_u32 reply_word;
  vdk::be_u32 linked_flag;
  strings::FrameworkString account_name;
  strings::FrameworkString password;
  vdk::be_u32 transport;
  vdk::be_u32 primary_connection;
  vdk::be_u32 secondary_connection;
};
VDK_RECORD_SIZE(PeerLinkRecord, 36);
VDK_RECORD_OFFSET(PeerLinkRecord, reply_word, 8);
VDK_RECORD_OFFSET(PeerLinkRecord, linked_flag, 12);
VDK_RECORD_OFFSET(PeerLinkRecord, account_name, 16);
VDK_RECORD_OFFSET(PeerLinkRecord, password, 20);
VDK_RECORD_OFFSET(PeerLinkRecord, transport, 24);
VDK_RECORD_OFFSET(PeerLinkRecord, primary_connection, 28);
VDK_RECORD_OFFSET(PeerLinkRecord, secondary_connection, 32);

// OpenLinkOperation: a timed operation (owner word 2, final word 4) that connects to the server,
// runs the query call carrying the account, connects a second time and completes the caller found
// by its call id. After the timed operation: the caller's call id; the account name, the password
// (0 when the caller gave none; a secret) and the target host (FrameworkStrings); the port; where
// the link goes on success (PeerLink**, not owned); the own call (connects and closes), the query
// call (a client call) with the result it reports; the operation's result; a reply buffer of
// 1,024 bytes; the endpoint (no reference); the primary address; the address pair the query fills
// (its first address is the secondary address); where the result goes (may be 0); the query's
// two extra out-slots; the reference object of the running connect (one reference held); the
// primary and secondary connections (handed over to the link, never released here); the deadline
// (framework milliseconds, 0 none); the stopped byte (the query's end reports 0x80010004); the
// released byte (the failure release of the link has run: the next finish completes the caller).
struct OpenLinkOperationRecord {
  core_runtime::TimedOperationRecord base;
  vdk::be_u32 caller_call_id;
  strings::FrameworkString account_name;
  strings::FrameworkString password;
  strings::FrameworkString target_host;
  vdk::be_u16 target_port;
  vdk::Pad<2> pad0;
  vdk::be_u32 link_out;
  foundation::CallContextRecord own_call;
  client_proxies::ClientCallRecord query_call;
  foundation::FrameworkResult query_result;
  foundation::FrameworkResult result;
  foundation::PooledBufferView reply_buffer;
  vdk::be_u32 endpoint;
  shared_objects::EndpointAddressRecord primary_address;
  client_proxies::AddressPairRecord secondary_addresses;
  vdk::be_u32 result_out;
  vdk::be_u32 extra_out1;
  vdk::be_u32 extra_out2;
  vdk::be_u32 connect_ref;
  vdk::be_u32 connection;
  vdk::be_u32 secondary_connection;
  vdk::be_u64 deadline;
  vdk::be_u8 stopped;
  vdk::be_u8 released;
  vdk::Pad<6> pad1;
};
VDK_RECORD_SIZE(OpenLinkOperationRecord, 608);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, caller_call_id, 88);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, account_name, 92);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, password, 96);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, target_host, 100);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, target_port, 104);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, link_out, 108);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, own_call, 112);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, query_call, 184);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, query_result, 280);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, result, 292);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, reply_buffer, 304);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, endpoint, 324);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, primary_address, 328);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, secondary_addresses, 404);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, result_out, 568);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, extra_out1, 572);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, extra_out2, 576);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, connect_ref, 580);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, connection, 584);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, secondary_connection, 588);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, deadline, 592);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, stopped, 600);
VDK_RECORD_OFFSET(OpenLinkOperationRecord, released, 601);

// OpenLinkWithObjectsOperation: the twin whose account is the data object held by
// `account_holder` (its FrameworkString after its first two words is the account name) and whose
// `data_holder` object goes to the endpoint before the secondary connect. No account name and no
// extra out-slots of its own; the fetch call and its result stand where the query's are; three
// zero words follow the three connection pointers; the rest as in OpenLinkOperationRecord.
struct OpenLinkWithObjectsOperationRecord {
  core_runtime::TimedOperationRecord base;
  vdk::be_u32 caller_call_id;
  strings::FrameworkString password;
  strings::FrameworkString target_host;
  vdk::be_u16 target_port;
  vdk::Pad<2> pad0;
  vdk::be_u32 link_out;
  foundation::CallContextRecord own_call;
  client_proxies::ClientCallRecord fetch_call;
  foundation::FrameworkResult fetch_result;
  foundation::FrameworkResult result;
  foundation::PooledBufferView reply_buffer;
  vdk::be_u32 endpoint;
  shared_objects::EndpointAddressRecord primary_address;
  client_proxies::AddressPairRecord secondary_addresses;
  vdk::be_u32 result_out;
  protocol_types::OwningPointerRecord account_holder;
  protocol_types::OwningPointerRecord data_holder;
  vdk::be_u32 connect_ref;
  vdk::be_u32 connection;
  vdk::be_u32 secondary_connection;
  vdk::be_u32 zero_words[3];
  vdk::be_u64 deadline;
  vdk::be_u8 stopped;
  vdk::be_u8 released;
  vdk::Pad<6> pad1;
};
VDK_RECORD_SIZE(OpenLinkWithObjectsOperationRecord, 624);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, caller_call_id, 88);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, password, 92);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, target_host, 96);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, target_port, 100);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, link_out, 104);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, own_call, 108);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, fetch_call, 180);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, fetch_result, 276);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, result, 288);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, reply_buffer, 300);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, endpoint, 320);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, primary_address, 324);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, secondary_addresses, 400);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, result_out, 564);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, account_holder, 568);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, data_holder, 576);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, connect_ref, 584);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, connection, 588);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, secondary_connection, 592);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, deadline, 608);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, stopped, 616);
VDK_RECORD_OFFSET(OpenLinkWithObjectsOperationRecord, released, 617);

}  // namespace tavo::online::remote_calls
