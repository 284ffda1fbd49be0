// The address probe service and its probed-peer list as they lie in guest memory: the service
// that probes peer addresses and answers their probes, the list entry kept per probed peer, the
// list and its store, and the small objects the service talks to (its receivers, its report
// listener, the secure-address transport).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connection_manager {

// One probed peer (a polymorphic entry of the probed-peer list, 120 bytes): its class, a word no
// constructor sets, the peer's address (its `peerid` parameter names the peer), the time after
// which the entry goes, the round trip of its last echo, when it was last heard, whether it is
// still to be reported to a receiver and how many probe requests it was sent.
struct ProbedPeer {
  vdk::be_u32 table;
  vdk::be_u32 word;
  shared_objects::EndpointAddressRecord address;
  vdk::Pad<4> pad0;
  vdk::be_u64 expiry_ms;
  vdk::be_u32 round_trip_ms;  // kRoundTripUnknown until an echo arrives
  vdk::Pad<4> pad1;
  vdk::be_u64 last_seen_ms;  // 0 until the peer is heard
  vdk::be_u8 report_pending;
  vdk::Pad<3> pad2;
  vdk::be_u32 probe_count;
};
VDK_RECORD_OFFSET(ProbedPeer, word, 4);
VDK_RECORD_OFFSET(ProbedPeer, address, 8);
VDK_RECORD_OFFSET(ProbedPeer, expiry_ms, 88);
VDK_RECORD_OFFSET(ProbedPeer, round_trip_ms, 96);
VDK_RECORD_OFFSET(ProbedPeer, last_seen_ms, 104);
VDK_RECORD_OFFSET(ProbedPeer, report_pending, 112);
VDK_RECORD_OFFSET(ProbedPeer, probe_count, 116);
VDK_RECORD_SIZE(ProbedPeer, 120);
inline constexpr uint32_t kRoundTripUnknown = 0xFFFFFFFF;

// The entries under their lock: the lock object (tag 0), then a linked list whose elements are
// ProbedPeers (node storage category 7).
struct ProbedPeerStore {
  core_runtime::CriticalSectionObject lock;
  strings::LinkedList peers;
};
VDK_RECORD_OFFSET(ProbedPeerStore, peers, 20);
VDK_RECORD_SIZE(ProbedPeerStore, 28);

// The probed-peer list: its class (a deleting destructor), then the store.
struct ProbedPeerList {
  vdk::be_u32 table;
  ProbedPeerStore store;
};
VDK_RECORD_OFFSET(ProbedPeerList, store, 4);
VDK_RECORD_SIZE(ProbedPeerList, 32);

// The address probe service (104 bytes, category 3), owned by the service host.
//   own_id: written into every probe message; 0: the service neither answers nor sends probes or
//     announcements.
//   sender: the datagram port that sends a buffer to an address of every scheme but 3.
//   next_round_ms, next_announcement_ms: when the next probe round and announcement are due.
//   announcement_period_ms: signed, 30000 at construction; -1 turns announcements off.
//   secure_transport: a SecureAddressTransport or 0, for addresses of scheme kind 3.
//   report_listener: the object told about a reported address (0: reports are ignored).
//   receivers: ordered table of receiver references (ProbeReceiver); not owned.
//   announcers: ordered table of announcer references; not owned.
//   probe_epoch_ms: the framework time (plus the probe clock offset) at which the sender was
//     created; kept for the connection layer, nothing here reads it.
struct AddressProbeService {
  vdk::be_u32 table;
  vdk::be_u32 own_id;
  vdk::be_u32 sender;
  ProbedPeerList peers;
  vdk::Pad<4> pad0;
  vdk::be_u64 next_round_ms;
  vdk::be_u32 announcement_period_ms;
  vdk::Pad<4> pad1;
  vdk::be_u64 next_announcement_ms;
  vdk::be_u32 secure_transport;
  vdk::be_u32 report_listener;
  strings::OrderedTree receivers;
  strings::OrderedTree announcers;
  vdk::be_u64 probe_epoch_ms;
};
VDK_RECORD_OFFSET(AddressProbeService, own_id, 4);
VDK_RECORD_OFFSET(AddressProbeService, sender, 8);
VDK_RECORD_OFFSET(AddressProbeService, peers, 12);
VDK_RECORD_OFFSET(AddressProbeService, next_round_ms, 48);
VDK_RECORD_OFFSET(AddressProbeService, announcement_period_ms, 56);
VDK_RECORD_OFFSET(AddressProbeService, next_announcement_ms, 64);
VDK_RECORD_OFFSET(AddressProbeService, secure_transport, 72);
VDK_RECORD_OFFSET(AddressProbeService, report_listener, 76);
VDK_RECORD_OFFSET(AddressProbeService, receivers, 80);
VDK_RECORD_OFFSET(AddressProbeService, announcers, 88);
VDK_RECORD_OFFSET(AddressProbeService, probe_epoch_ms, 96);
VDK_RECORD_SIZE(AddressProbeService, 104);
inline constexpr uint32_t kAnnouncementPeriodDefaultMs = 30000;
inline constexpr uint32_t kAnnouncementsOff = 0xFFFFFFFF;

// A receiver attached to the service: its class, then its reference back to the service (cleared
// when the service detaches its receivers). Slots: 1 report-secure-addresses(receiver, address
// list, transport's address), 2 report-addresses(receiver, address list).
struct ProbeReceiver {
  vdk::be_u32 table;
  vdk::be_u32 service;
};
VDK_RECORD_SIZE(ProbeReceiver, 8);
inline constexpr uint32_t kReceiverReportSecureSlot = 1;
inline constexpr uint32_t kReceiverReportSlot = 2;

// The report listener's slot 1: (listener, reported address).
inline constexpr uint32_t kReportListenerSlot = 1;

// The secure-address transport: its class, then its own address (a reported address is copied
// into it; it answers the local address of scheme kind 3). Slots: 1 TransportHeader(transport,
// out data address, out length) -> bool, 2 TransportSendTo(transport, address, data, length).
struct SecureAddressTransport {
  vdk::be_u32 table;
  shared_objects::EndpointAddressRecord address;
};
VDK_RECORD_OFFSET(SecureAddressTransport, address, 4);
VDK_RECORD_SIZE(SecureAddressTransport, 80);
inline constexpr uint32_t kTransportHeaderSlot = 1;
inline constexpr uint32_t kTransportSendToSlot = 2;

// The object whose update operation runs the service's probe rounds: its class (slot 0 does
// nothing, slot 1 is the update), then the service or 0.
struct ProbeRoundHolder {
  vdk::be_u32 table;
  vdk::be_u32 service;
};
VDK_RECORD_SIZE(ProbeRoundHolder, 8);

// A probe message is the whole datagram payload, little-endian: the kind, then for kinds 0 and 1
// the sender's own id and the 64-bit time stamp (milliseconds) of the request that started the
// exchange; an address report (kind 2) carries the reported address's text instead.
inline constexpr uint8_t kProbeRequest = 0;
inline constexpr uint8_t kProbeEcho = 1;
inline constexpr uint8_t kProbeAddressReport = 2;
inline constexpr uint32_t kProbeMessageSize = 13;

}  // namespace tavo::online::connection_manager
