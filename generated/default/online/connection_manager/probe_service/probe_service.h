// The address probe service (probe_service_records.h): construction and teardown, peers tracked,
// forgotten and probed in rounds, probe messages sent and answered, address reports received,
// and the local address of a scheme kind. Its class's entries are probe_service_methods.h's.
//
// Probe messages come from any host on the network: a message is read only within its length, a
// sender id of 0 is ignored, an address report is accepted only from a host the service probed
// within the peer's lifetime (WasProbedRecently), and a reported address's host resolves from
// dotted text only (the receive path runs under the master lock, where no name is looked up).
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// own id 0, no sender, an empty list, both times 0, both tables empty, announcement period
// 30000, no transport, no report listener.
void ConstructAddressProbeService(uint32_t service);
// Entries destroyed one by one from the back, receivers detached, both tables and the list
// destroyed.
void DestroyAddressProbeService(uint32_t service);
// The class's deleting destructor (slot 0): DestroyAddressProbeService, then with bit 0 of flags
// the block goes back (category 3). Returns the service.
uint32_t DeleteAddressProbeService(uint32_t service, uint32_t flags);
// Under the master lock, when receivers are attached: the sender deleted (flag 1; when set),
// every receiver's back reference cleared, the table emptied. An empty table is left alone.
void DetachProbeReceivers(uint32_t service);
// Adds `receiver` (a ProbeReceiver) to the receivers table and points it back at the service.
void AttachProbeReceiver(uint32_t service, uint32_t receiver);

// Tracks a peer address: false without receivers; an entry already there gets its expiry renewed
// (false); else a new entry (report pending = `report`) is appended: true, unless the list
// already holds kMaxProbedPeers entries (false, logged).
bool TrackPeerAddress(uint32_t service, uint32_t address, bool report);
// The service's list cleared (ClearProbedPeerList).
void ClearProbedPeers(uint32_t service);
// The class's ProbeAddresses (slot 4): every address of the list tracked; true when the service
// probes (own id not 0) and has a receiver, so the addresses will be probed.
bool ProbeAddresses(uint32_t service, uint32_t addresses);
// One probe round when its time has come (ProbeRoundIntervalMs): expired entries erased, reports
// handed to the first receiver, probe requests sent; then the announcement when it is due.
void RunProbeRound(uint32_t service);
// The round holder's update (ProbeRoundHolder slot 1): RunProbeRound of its service when set.
void UpdateAddressProbeService(uint32_t holder);
// A ProbeRoundHolder at `holder` for `service`.
void ConstructProbeRoundHolder(uint32_t holder, uint32_t service);

// Sends a probe message of `kind` with the service's own id and `stamp_ms` to `address`: through
// the secure-address transport (its header in front) for scheme kind 3, through the sender
// otherwise.
void SendProbeMessage(uint32_t service, uint8_t kind, uint32_t address, uint64_t stamp_ms);
// A probe request (kind 0) or echo (1) from `sender` with its id and stamp, under the list's lock:
// id 0 ignored; the known peer refreshed; a request answered with an echo of its stamp when the
// service's own id is not 0.
void HandleProbeEcho(uint32_t service, uint8_t kind, uint32_t sender, uint32_t id,
                     uint64_t stamp_ms);
// A received probe datagram (`length` bytes at `data`) from `sender`, under the master lock.
void HandleProbeReply(uint32_t service, uint32_t sender, uint32_t data, uint32_t length);
// A probe datagram received by the service's ProbeSender (`holder`) in a pooled buffer:
// HandleProbeReply of the sender's service with the buffer's bytes (its size cut to its
// capacity), and one more received message counted in the sender's word, also when it has no
// service.
void ForwardProbeReply(uint32_t holder, uint32_t sender, uint32_t buffer);
// HandleProbeReply of the calling thread's probe service (kCurrentProbeServiceEntry; none:
// nothing). `owner` is not read.
void ForwardProbeReplyToService(uint32_t owner, uint32_t sender, uint32_t data, uint32_t length);

// The local address of scheme kind 1 (the first of the ServiceHost's addresses whose `flags` has
// bit 2; `host_addresses` is that LockedAddressList, 0 when there is none) or 3 (the transport's
// address) copied into `out` (an EndpointAddress already built); false otherwise.
bool GetLocalAddressOfKindBody(uint32_t service, uint32_t host_addresses, int32_t kind,
                               uint32_t out);

}  // namespace tavo::online::connection_manager
