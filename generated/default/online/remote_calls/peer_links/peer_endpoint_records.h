// Records of the peer endpoint and of the two operations that take its link down, as they lie in
// guest memory (big-endian, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/async/async_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/shared_objects/network/shared_objects_address_records.h"

namespace tavo::online::remote_calls {

// The long-lived object through which client code reaches one server (peer_endpoint.h). It keeps
// the current link (`peer`, a PeerLink), one counted reference on each of its open-link,
// link-release and close operations (a finished one stays until the next start of its kind or
// the destructor), its own server protocol object and the references its construction took on
// the framework root, the singleton-slot-1 service object and the protocol registry.
struct PeerEndpointRecord {
  vdk::be_u32 table;
  vdk::be_u32 word;  // 0
  vdk::be_u8 flag;   // 0; 0 again after teardown
  vdk::Pad<3> pad_a;
  foundation::CallContextRecord call;
  vdk::be_u32 close_call;          // the caller's CallContext of the pending close request
  vdk::be_u32 timeout_ms;          // 30000
  vdk::be_u32 peer;                // PeerLink*, null while no link is open
  vdk::be_u16 port;                // the current instance's short setting
  vdk::be_u8 port_byte;            // 0; handed to the transport with the port
  vdk::Pad<1> pad_b;
  vdk::be_u32 port_word;           // 1; handed to the transport with the port
  vdk::be_u32 server_protocol;     // the endpoint's own server protocol (id 14), or null
  vdk::be_u8 byte_b;               // 0
  vdk::Pad<3> pad_c;
  vdk::be_u32 transport_factory;   // (endpoint) -> transport; null: the default transport
  protocol_types::OwningPointerRecord peer_holder;  // its class and one owned object
  vdk::be_u32 open_operation;      // counted pointers to the endpoint's three operations
  vdk::be_u32 link_operation;
  vdk::be_u32 close_operation;
  vdk::be_u32 request_timeout_ms;  // 0: timeout_ms is taken at the next open-link request
  vdk::be_u32 first_marker;        // owned EndpointMarkers, made on first withdrawal
  vdk::be_u32 second_marker;
  vdk::be_u8 ready_byte;           // 1
  vdk::Pad<3> pad_d;
  shared_objects::EndpointAddressRecord address;
};
VDK_RECORD_SIZE(PeerEndpointRecord, 228);
VDK_RECORD_OFFSET(PeerEndpointRecord, flag, 8);
VDK_RECORD_OFFSET(PeerEndpointRecord, call, 12);
VDK_RECORD_OFFSET(PeerEndpointRecord, close_call, 84);
VDK_RECORD_OFFSET(PeerEndpointRecord, timeout_ms, 88);
VDK_RECORD_OFFSET(PeerEndpointRecord, peer, 92);
VDK_RECORD_OFFSET(PeerEndpointRecord, port, 96);
VDK_RECORD_OFFSET(PeerEndpointRecord, port_word, 100);
VDK_RECORD_OFFSET(PeerEndpointRecord, server_protocol, 104);
VDK_RECORD_OFFSET(PeerEndpointRecord, transport_factory, 112);
VDK_RECORD_OFFSET(PeerEndpointRecord, peer_holder, 116);
VDK_RECORD_OFFSET(PeerEndpointRecord, open_operation, 124);
VDK_RECORD_OFFSET(PeerEndpointRecord, link_operation, 128);
VDK_RECORD_OFFSET(PeerEndpointRecord, close_operation, 132);
VDK_RECORD_OFFSET(PeerEndpointRecord, request_timeout_ms, 136);
VDK_RECORD_OFFSET(PeerEndpointRecord, first_marker, 140);
VDK_RECORD_OFFSET(PeerEndpointRecord, second_marker, 144);
VDK_RECORD_OFFSET(PeerEndpointRecord, ready_byte, 148);
VDK_RECORD_OFFSET(PeerEndpointRecord, address, 152);

// The block a client endpoint is made in (the record and room its class keeps to spare).
inline constexpr uint32_t kClientPeerEndpointBytes = 256;
inline constexpr uint32_t kPeerEndpointTimeoutMs = 30000;
inline constexpr uint16_t kPeerEndpointServerProtocolId = 14;
inline constexpr uint32_t kPeerEndpointServerProtocolFlags = 8;

// The timed operation that takes one PeerLink of an endpoint apart on the framework's worker
// (link_release_operation.h). Neither the endpoint nor the link is referenced: the endpoint holds
// the operation and closes its link before it goes.
struct LinkReleaseOperationRecord {
  core_runtime::TimedOperationRecord base;
  vdk::be_u32 caller_call_id;
  vdk::be_u32 endpoint;
  vdk::be_u32 link;          // the link released; its connection word and transport are read
  vdk::be_u32 taken_object;  // the link's transport, taken over by the record-purging step
  foundation::CallContextRecord own_call;  // the connection release and close calls
};
VDK_RECORD_SIZE(LinkReleaseOperationRecord, 176);
VDK_RECORD_OFFSET(LinkReleaseOperationRecord, caller_call_id, 88);
VDK_RECORD_OFFSET(LinkReleaseOperationRecord, link, 96);
VDK_RECORD_OFFSET(LinkReleaseOperationRecord, taken_object, 100);
VDK_RECORD_OFFSET(LinkReleaseOperationRecord, own_call, 104);

// The timed operation that serves an endpoint's pending close request: it waits for the
// endpoint's open-link and link-release operations to end, then releases the link with its own
// call and hands that call's end state and result to the caller.
struct CloseLinkOperationRecord {
  core_runtime::TimedOperationRecord base;
  vdk::be_u32 caller_call_id;
  vdk::be_u32 endpoint;
  foundation::CallContextRecord own_call;
};
VDK_RECORD_SIZE(CloseLinkOperationRecord, 168);
VDK_RECORD_OFFSET(CloseLinkOperationRecord, caller_call_id, 88);
VDK_RECORD_OFFSET(CloseLinkOperationRecord, endpoint, 92);
VDK_RECORD_OFFSET(CloseLinkOperationRecord, own_call, 96);

}  // namespace tavo::online::remote_calls
