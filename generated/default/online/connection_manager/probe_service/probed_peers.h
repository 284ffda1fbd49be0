// The probed-peer list of the address probe service (probe_service_records.h): its entries, its
// store under a lock, the search by peer (host text and `peerid`, the port not taken into
// account), the refresh when a peer is heard, and the queries built on the search. Every
// operation on the list holds the store's lock (recursive; skipped while framework locking is
// disabled). List walks visit at most the list's count of nodes and meet no node twice.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// --- Settings (process-wide; restored to their defaults by a framework reset) ----------------
// The time between two probe rounds (signed ms; default 1000), the probe requests a peer that
// never answers is sent (default 4) and how long a tracked peer stays without being tracked
// again (signed ms; default 300000). (The candidate steps' ProbeWaitMs and
// CandidateTimeoutOverride are candidate_attempts.h's.)
int32_t ProbeRoundIntervalMs();
void SetProbeRoundIntervalMs(int32_t ms);
uint32_t ProbeRequestLimit();
void SetProbeRequestLimit(uint32_t limit);
int32_t PeerLifetimeMs();
void SetPeerLifetimeMs(int32_t ms);
// An answered peer is probed again once it has not been heard for longer than this.
inline constexpr int64_t kPeerReprobeAfterMs = 60000;
// The most entries a probed-peer list holds: peer addresses come from other hosts, so tracking
// one more while the list is full is refused (the rounds' expiry makes room again).
inline constexpr uint32_t kMaxProbedPeers = 256;

// --- Entries ---------------------------------------------------------------------------------
// A new entry at `peer`: its class, a copy of `address`, expiry now + lifetime (signed), round
// trip unknown, last seen 0, report pending = `report`, probe count 0. The word is not set.
void ConstructProbedPeer(uint32_t peer, uint32_t address, int32_t lifetime_ms, bool report);
// A copy of `other` at `peer` (nothing when `peer` is 0). Alias: ConstructProbedPeerCopy.
void CopyProbedPeer(uint32_t peer, uint32_t other);
// Restores the entry's class and destroys its address. Alias: DestroyProbedPeerInPlace; also
// `DestroyTimedAddressRecord` (a probed peer is the timed address record of the address lists).
void DestroyProbedPeer(uint32_t peer);
// The class's deleting destructor: DestroyProbedPeer, then with bit 0 of flags the block goes
// back (category 3). Returns the entry. Also `DeleteTimedAddressRecord`.
uint32_t DeleteProbedPeer(uint32_t peer, uint32_t flags);
// The deleting destructor of a list node that keeps an entry after its two link words: the
// entry destroyed, then with bit 0 of flags the node goes back (category 7). Returns the node.
// Its destruction of the entry after the node's words is also `DestroyTimedAddressEntry`.
uint32_t DeleteProbedPeerHolder(uint32_t holder, uint32_t flags);
// expiry = now + ms (signed). Alias: ExtendDeadline (for a probed peer).
void ExtendProbedPeerExpiry(uint32_t peer, int32_t ms);
// Refreshes an entry from an answer: the port of `address` stored in the entry's address (its
// text rebuilt), round trip = now - sent (32 bits) when `sent_ms` is not 0, last seen = now.
// Returns true.
bool UpdateProbedPeer(uint32_t peer, uint32_t address, uint64_t sent_ms);

// --- The list and its store ------------------------------------------------------------------
void ConstructProbedPeerStore(uint32_t store);
// Every entry destroyed and its node freed, the list storage freed, the lock freed (category 8).
void DestroyProbedPeerStore(uint32_t store);
void ConstructProbedPeerList(uint32_t list);
void DestroyProbedPeerList(uint32_t list);
// DestroyProbedPeerList, then with bit 0 of flags the block goes back (category 3).
uint32_t DeleteProbedPeerList(uint32_t list, uint32_t flags);
// Under the lock: every entry destroyed, its node freed (category 7). Aliases: ClearProbedPeers
// (on the service's list), DestroyProbedPeerNode for each node.
void ClearProbedPeerList(uint32_t list);
// Appends a copy of `peer` under the lock; returns the new entry (0: the list is damaged).
uint32_t PushProbedPeer(uint32_t store, uint32_t peer);
// Erases the last entry under the lock; false when there is none.
bool PopLastProbedPeer(uint32_t store);
// The number of entries (the list's count).
uint32_t ProbedPeerCount(uint32_t list);
// The entry at `index` in list order, or 0.
uint32_t ProbedPeerAt(uint32_t list, uint32_t index);

// --- Search and queries ----------------------------------------------------------------------
// The first entry whose address has the host text and `peerid` value (0 when absent) of
// `address`, or 0. Takes the lock itself.
uint32_t FindProbedPeer(uint32_t list, uint32_t address);
// Erases the first entry matching as FindProbedPeer matches. The caller holds the lock.
bool ForgetPeerAddress(uint32_t service, uint32_t address);
// The entry found for `address` takes its port and is marked heard (UpdateProbedPeer); false when
// no entry matches. Under the lock.
bool RefreshProbedPeer(uint32_t list, uint32_t address, uint64_t request_stamp_ms);
// Under the lock: when the entry found for `address` has an address whose text differs from
// `address`'s, that address is copied into `out` (an EndpointAddress already built) and the
// answer is true; otherwise false and `out` unchanged.
bool TranslateThroughProbedPeer(uint32_t service, uint32_t address, uint32_t out);
// Under the lock: the round trip of the entry found for `address` (finished: its probe count has
// reached ProbeRequestLimit), else 0xFFFFFFFF with finished true. `finished` is a guest byte.
uint32_t LookupPeerRoundTrip(uint32_t service, uint32_t address, uint32_t finished);
// True when an entry with `address`'s host (any `peerid`) was sent a probe and has not expired:
// an address report is accepted only from such a peer.
bool WasProbedRecently(uint32_t service, uint32_t address);

}  // namespace tavo::online::connection_manager
