/*
 * Keeps a lock-guarded list of peer addresses in guest memory, with expiry, round trip and probe
 * count for each, and answers queries about them. An entry is built on its own by
 * ConstructProbedPeer, then PushProbedPeer copies it into a list node, so the addresses that
 * searches return point inside nodes. Matching goes through SamePeer, which ignores the port;
 * RefreshProbedPeer relies on this to find a peer whose port has changed and store the new one.
 * Functions that take a service work on the list embedded in it. An entry's contents are destroyed
 * as a separate step before its node is freed.
 */
#include "online/connection_manager/probe_service/probed_peers.h"

#include <array>
#include <atomic>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/collections/container_lists.h"
#include "online/collections/secret_strings.h"
#include "online/connection_manager/address_lists/address_lists_walk.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/probe_service/probe_service_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/text/c_string.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::connection_manager {
namespace {

using strings::LinkedList;
using vdk::guest::At;

// Objects are passed around as 32-bit guest addresses, so members that are objects themselves are
// reached by adding these offsets rather than through a host pointer.
constexpr uint32_t kPeerAddress = offsetof(ProbedPeer, address);
constexpr uint32_t kListStore = offsetof(ProbedPeerList, store);
constexpr uint32_t kStorePeers = offsetof(ProbedPeerStore, peers);
constexpr uint32_t kServicePeers = offsetof(AddressProbeService, peers);

// Slot 0 holds the guest entry that VDK_GUEST_FUNCTION binds to DeleteProbedPeer below, so a
// virtual delete made through an entry's table word arrives there.
constexpr std::array<uint32_t, 1> kProbedPeerSlots{kDeleteProbedPeerEntry.kAddress};
constinit const foundation::FrameworkClass kProbedPeerClass{"ProbedPeer", kProbedPeerSlots};
constexpr std::array<uint32_t, 1> kProbedPeerListSlots{kDeleteProbedPeerListEntry.kAddress};
constinit const foundation::FrameworkClass kProbedPeerListClass{"ProbedPeerList",
                                                                kProbedPeerListSlots};

// --- Settings ----------------------------------------------------------------------------------
constexpr int32_t kDefaultRoundIntervalMs = 1000;
constexpr uint32_t kDefaultRequestLimit = 4;
constexpr int32_t kDefaultPeerLifetimeMs = 300000;

// Each setting is atomic on its own and no lock ties the three together. LookupPeerRoundTrip reads
// the request limit at the time of the call, so a change also affects entries already in the list.
std::atomic<int32_t> g_round_interval{kDefaultRoundIntervalMs};
std::atomic<uint32_t> g_request_limit{kDefaultRequestLimit};
std::atomic<int32_t> g_peer_lifetime{kDefaultPeerLifetimeMs};

void ResetProbeSettings() {
  g_round_interval.store(kDefaultRoundIntervalMs);
  g_request_limit.store(kDefaultRequestLimit);
  g_peer_lifetime.store(kDefaultPeerLifetimeMs);
}
// The variable exists for its initialiser, which registers the reset callback during static
// initialisation; its value is not read, hence maybe_unused.
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetProbeSettings);

ProbedPeer& Peer(uint32_t peer) {
  return At<ProbedPeer>(peer);
}
uint32_t StoreOf(uint32_t list) {
  return list + kListStore;
}
// Expects the list's address, not the store's. PushProbedPeer and PopLastProbedPeer are given a
// store and add kStorePeers themselves; passing a store here would count kListStore twice.
uint32_t EntriesOf(uint32_t list) {
  return list + kListStore + kStorePeers;
}
uint32_t ListOfService(uint32_t service) {
  return service + kServicePeers;
}

// The store's lock held for a scope (the lock object is the store's first member).
class StoreLock {
 public:
  explicit StoreLock(uint32_t store) : store_(store) { core_runtime::FrameworkLock(store_); }
  ~StoreLock() { core_runtime::FrameworkUnlock(store_); }
  // A copy would unlock the same store a second time when it went out of scope.
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  uint32_t store_;
};

// The dotted host text of an address as host text (empty when it has no IPv4 address).
std::string HostTextOf(uint32_t address) {
  // The guest string is only a temporary: its text is copied into the host string before
  // StringDestroy, so the result stays valid after the guest stack slot is gone.
  vdk::guest::StackLocal<vdk::be_u32> text;
  GetAddressHostText(text.address(), address);
  std::string host = collections::HostTextOfString(text.address(), 64);
  strings::StringDestroy(text.address());
  return host;
}

// Whether the entry's address names the peer `address` names: the same host text and the same
// `peerid` value (0 when absent); the port is not compared.
bool SamePeer(uint32_t peer, uint32_t address) {
  const uint32_t entry_address = peer + kPeerAddress;
  // Both addresses are parsed before their parts are compared, since the host text and `peerid`
  // are read from the parsed form.
  EnsureAddressParsed(address);
  EnsureAddressParsed(entry_address);
  return HostTextOf(entry_address) == HostTextOf(address) &&
         GetAddressPeerId(entry_address) == GetAddressPeerId(address);
}

// The entry's node goes: the entry destroyed first, then the node (category 7).
void EraseEntry(uint32_t list, uint32_t peer) {
  DestroyProbedPeer(peer);
  // ContainerListErase wants the node, while searches return the entry inside it; subtracting
  // kListElement gets back to the node.
  collections::ContainerListErase(EntriesOf(list), peer - strings::kListElement);
}

}  // namespace

int32_t ProbeRoundIntervalMs() {
  return g_round_interval.load();
}
void SetProbeRoundIntervalMs(int32_t ms) {
  g_round_interval.store(ms);
}
uint32_t ProbeRequestLimit() {
  return g_request_limit.load();
}
void SetProbeRequestLimit(uint32_t limit) {
  g_request_limit.store(limit);
}
int32_t PeerLifetimeMs() {
  return g_peer_lifetime.load();
}
void SetPeerLifetimeMs(int32_t ms) {
  g_peer_lifetime.store(ms);
}

void ConstructProbedPeer(uint32_t peer, uint32_t address, int32_t lifetime_ms, bool report) {
  vdk::guest::Enter<"ConstructProbedPeer">();
  ProbedPeer& record = Peer(peer);
  record.table = kProbedPeerClass.Table();
  ConstructEndpointAddressCopy(peer + kPeerAddress, address);
  record.expiry_ms =
      strings::CurrentTime() + static_cast<uint64_t>(static_cast<int64_t>(lifetime_ms));
  record.round_trip_ms = kRoundTripUnknown;
  record.last_seen_ms = 0;
  record.report_pending = report ? 1 : 0;
  record.probe_count = 0;
}

void CopyProbedPeer(uint32_t peer, uint32_t other) {
  vdk::guest::Enter<"CopyProbedPeer">();
  // Only the destination is checked for 0; `other` has to be a valid entry.
  if (peer == 0) return;
  ProbedPeer& record = Peer(peer);
  const ProbedPeer& source = Peer(other);
  // The table word is set from the class rather than copied from the source. The address gets its
  // own copy construction, so the two entries can be destroyed independently.
  record.table = kProbedPeerClass.Table();
  record.word = uint32_t{source.word};
  ConstructEndpointAddressCopy(peer + kPeerAddress, other + kPeerAddress);
  record.expiry_ms = uint64_t{source.expiry_ms};
  record.round_trip_ms = uint32_t{source.round_trip_ms};
  record.last_seen_ms = uint64_t{source.last_seen_ms};
  record.report_pending = uint8_t{source.report_pending};
  record.probe_count = uint32_t{source.probe_count};
}

// Frees only what the entry's address owns. The memory of the entry itself stays, and the caller
// must give back the node or block that contains it.
void DestroyProbedPeer(uint32_t peer) {
  vdk::guest::Enter<"DestroyProbedPeer">();
  Peer(peer).table = kProbedPeerClass.Table();
  DestroyEndpointAddress(peer + kPeerAddress);
}

uint32_t DeleteProbedPeer(uint32_t peer, uint32_t flags) {
  vdk::guest::Enter(kDeleteProbedPeerEntry);
  DestroyProbedPeer(peer);
  // This path is for an entry that is a block of its own. An entry inside a list node must go
  // through DeleteProbedPeerHolder or a list erase, because its address is not the start of an
  // allocation.
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(peer);
  return peer;
}
VDK_GUEST_FUNCTION(kDeleteProbedPeerEntry, DeleteProbedPeer);

uint32_t DeleteProbedPeerHolder(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter(kDeleteProbedPeerHolderEntry);
  DestroyProbedPeer(holder + strings::kListElement);
  if ((flags & foundation::kDeleteStorage) != 0) {
    core_runtime::FrameworkRelease(holder, core_runtime::AllocationCategory::kContainer);
  }
  // The address is returned even when the storage was just freed, so with the storage bit set it
  // must not be dereferenced.
  return holder;
}
VDK_GUEST_FUNCTION(kDeleteProbedPeerHolderEntry, DeleteProbedPeerHolder);

void ExtendProbedPeerExpiry(uint32_t peer, int32_t ms) {
  vdk::guest::Enter<"ExtendProbedPeerExpiry">();
  // Counted from the current time, not from the old expiry, so a small value can also shorten what
  // was left: 20000 ms remaining and `ms` 5000 leaves 5000.
  Peer(peer).expiry_ms = strings::CurrentTime() + static_cast<uint64_t>(static_cast<int64_t>(ms));
}

bool UpdateProbedPeer(uint32_t peer, uint32_t address, uint64_t sent_ms) {
  vdk::guest::Enter<"UpdateProbedPeer">();
  // Only the port is taken from `address`. RefreshProbedPeer has already matched host and
  // `peerid`, so the rest of the stored address can stay.
  const uint16_t port = GetAddressPort(address);
  SetAddressPort(peer + kPeerAddress, port);  // the text is rebuilt from the fields
  // One clock reading serves both fields. A request sent at 5000 and answered at 5120 gives a
  // round trip of 120 and last seen 5120; with a send time of 0 the earlier round trip is kept.
  const uint64_t now = strings::CurrentTime();
  if (sent_ms != 0) Peer(peer).round_trip_ms = static_cast<uint32_t>(now - sent_ms);
  Peer(peer).last_seen_ms = now;
  return true;
}

void ConstructProbedPeerStore(uint32_t store) {
  vdk::guest::Enter<"ConstructProbedPeerStore">();
  core_runtime::CriticalSectionObjectInit(store, 0);
  collections::ContainerListInit(store + kStorePeers);
}

void DestroyProbedPeerStore(uint32_t store) {
  vdk::guest::Enter<"DestroyProbedPeerStore">();
  const uint32_t entries = store + kStorePeers;
  // The callback returns false to keep the walk going over all entries. It destroys contents only,
  // leaving the nodes and their links intact for the walk and for ContainerListDestroy.
  WalkOwnedList<ProbedPeer>(entries, [](uint32_t peer) {
    DestroyProbedPeer(peer);
    return false;
  });
  collections::ContainerListDestroy(entries);
  // The lock goes last and is not taken here, so no other thread may still be using the store when
  // it is destroyed.
  core_runtime::CriticalSectionRelease(store);
}

void ConstructProbedPeerList(uint32_t list) {
  vdk::guest::Enter<"ConstructProbedPeerList">();
  At<ProbedPeerList>(list).table = kProbedPeerListClass.Table();
  ConstructProbedPeerStore(StoreOf(list));
}

void DestroyProbedPeerList(uint32_t list) {
  vdk::guest::Enter<"DestroyProbedPeerList">();
  At<ProbedPeerList>(list).table = kProbedPeerListClass.Table();
  DestroyProbedPeerStore(StoreOf(list));
}

uint32_t DeleteProbedPeerList(uint32_t list, uint32_t flags) {
  vdk::guest::Enter(kDeleteProbedPeerListEntry);
  DestroyProbedPeerList(list);
  // With the storage bit clear the memory is left alone, as is needed for a list that is embedded
  // in a larger object such as the service.
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(list);
  return list;
}
VDK_GUEST_FUNCTION(kDeleteProbedPeerListEntry, DeleteProbedPeerList);

void ClearProbedPeerList(uint32_t list) {
  vdk::guest::Enter<"ClearProbedPeerList">();
  StoreLock lock(StoreOf(list));
  WalkOwnedList<ProbedPeer>(EntriesOf(list), [](uint32_t peer) {
    DestroyProbedPeer(peer);
    return false;
  });
  // Unlike DestroyProbedPeerStore, this leaves the lock in place, and the list can be filled
  // again.
  collections::ContainerListClear(EntriesOf(list));
}

uint32_t PushProbedPeer(uint32_t store, uint32_t peer) {
  vdk::guest::Enter<"PushProbedPeer">();
  StoreLock lock(store);
  const uint32_t entries = store + kStorePeers;
  // The blank only gives the insert an element of the right size. The real contents are built in
  // the node by CopyProbedPeer, so the address is copy-constructed there instead of being
  // duplicated byte by byte.
  vdk::guest::StackLocal<ProbedPeer> blank;
  const uint32_t node = collections::ContainerListInsert(entries, At<LinkedList>(entries).head,
                                                         blank.address(), sizeof(ProbedPeer));
  if (node == 0) return 0;
  CopyProbedPeer(node + strings::kListElement, peer);
  return node + strings::kListElement;
}

bool PopLastProbedPeer(uint32_t store) {
  vdk::guest::Enter<"PopLastProbedPeer">();
  StoreLock lock(store);
  const uint32_t entries = store + kStorePeers;
  uint32_t last = 0;
  // The callback never stops the walk, so `last` ends up as the final entry visited. The cost
  // grows with the list's length.
  WalkOwnedList<ProbedPeer>(entries, [&last](uint32_t peer) {
    last = peer;
    return false;
  });
  if (last == 0) return false;
  DestroyProbedPeer(last);
  collections::ContainerListErase(entries, last - strings::kListElement);
  return true;
}

uint32_t ProbedPeerCount(uint32_t list) {
  // No lock is taken here, so the count can be out of date at once unless the caller holds the
  // store's lock.
  return At<LinkedList>(EntriesOf(list)).size;
}

uint32_t ProbedPeerAt(uint32_t list, uint32_t index) {
  uint32_t seen = 0;
  // The counter is compared before it is incremented, so index 2 refuses the entries seen as 0 and
  // 1 and stops at the third. An index at or past the count matches nothing and gives 0.
  return WalkOwnedList<ProbedPeer>(EntriesOf(list),
                                   [&seen, index](uint32_t) { return seen++ == index; });
}

uint32_t FindProbedPeer(uint32_t list, uint32_t address) {
  vdk::guest::Enter<"FindProbedPeer">();
  // The lock ends with this call. A caller that goes on to use the returned entry must hold the
  // store's lock around both steps, as the functions below do, or the entry could be erased in
  // between.
  StoreLock lock(StoreOf(list));
  return WalkOwnedList<ProbedPeer>(EntriesOf(list),
                                   [address](uint32_t peer) { return SamePeer(peer, address); });
}

bool ForgetPeerAddress(uint32_t service, uint32_t address) {
  vdk::guest::Enter<"ForgetPeerAddress">();
  const uint32_t list = ListOfService(service);
  // The search finishes before anything is erased, so the walk does not have to step on from a
  // freed node. Only one entry goes; a later duplicate would remain.
  const uint32_t peer = WalkOwnedList<ProbedPeer>(
      EntriesOf(list), [address](uint32_t entry) { return SamePeer(entry, address); });
  if (peer == 0) return false;
  EraseEntry(list, peer);
  return true;
}

bool RefreshProbedPeer(uint32_t list, uint32_t address, uint64_t request_stamp_ms) {
  vdk::guest::Enter<"RefreshProbedPeer">();
  // FindProbedPeer takes the same lock again inside this scope, which works because the lock is
  // recursive. The outer hold keeps the entry in place until it has been updated.
  StoreLock lock(StoreOf(list));
  const uint32_t peer = FindProbedPeer(list, address);
  if (peer == 0) return false;
  return UpdateProbedPeer(peer, address, request_stamp_ms);
}

bool TranslateThroughProbedPeer(uint32_t service, uint32_t address, uint32_t out) {
  vdk::guest::Enter<"TranslateThroughProbedPeer">();
  const uint32_t list = ListOfService(service);
  StoreLock lock(StoreOf(list));
  const uint32_t peer = FindProbedPeer(list, address);
  if (peer == 0) return false;
  const uint32_t peer_address = peer + kPeerAddress;
  // Since the search ignores the port, a match may carry a different port and so a different text.
  // Equal texts mean there is nothing to translate, and the caller keeps its own address.
  if (foundation::StringEquals(GetAddressText(peer_address), GetAddressText(address))) {
    return false;
  }
  CopyEndpointAddressFields(out, peer_address);
  return true;
}

uint32_t LookupPeerRoundTrip(uint32_t service, uint32_t address, uint32_t finished) {
  vdk::guest::Enter<"LookupPeerRoundTrip">();
  const uint32_t list = ListOfService(service);
  StoreLock lock(StoreOf(list));
  const uint32_t peer = FindProbedPeer(list, address);
  if (peer == 0) {
    // An untracked peer is reported as finished so that a caller waiting for a round trip does not
    // wait for one that is not being measured.
    At<vdk::be_u8>(finished) = 1;
    return kRoundTripUnknown;
  }
  // Depends on the probe count alone, not on whether an answer came. With the default limit of 4,
  // a count of 3 gives 0 and 4 gives 1, so a known round trip can be returned while this is still
  // 0.
  At<vdk::be_u8>(finished) = Peer(peer).probe_count >= ProbeRequestLimit() ? 1 : 0;
  return Peer(peer).round_trip_ms;
}

bool WasProbedRecently(uint32_t service, uint32_t address) {
  vdk::guest::Enter<"WasProbedRecently">();
  const uint32_t list = ListOfService(service);
  StoreLock lock(StoreOf(list));
  const std::string host = HostTextOf(address);
  // Without this check, an address with no host text would match any entry that has none either.
  if (host.empty()) return false;
  const uint64_t now = strings::CurrentTime();
  return WalkOwnedList<ProbedPeer>(EntriesOf(list), [&](uint32_t peer) {
           // An entry whose expiry equals the current time still counts. A tracked entry that has
           // not been probed yet does not, however fresh it is.
           return Peer(peer).probe_count != 0 && Peer(peer).expiry_ms >= now &&
                  HostTextOf(peer + kPeerAddress) == host;
         }) != 0;
}

}  // namespace tavo::online::connection_manager
