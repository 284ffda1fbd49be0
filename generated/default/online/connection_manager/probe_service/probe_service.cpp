/*
 * Keeps a list of probed peers, measures the round trip to each and handles the datagrams that
 * come back. ProbeAddresses fills the list; RunProbeRound, driven by the holder's update, sends
 * requests, reports peers and drops expired ones; HandleProbeReply sorts received datagrams into
 * echoes and address reports. A request carries its send time, which the other side returns
 * unchanged in its echo. The master lock guards the receiver table and the store's lock guards the
 * peers; code that holds both takes the master lock first. No request leaves before the service
 * has an own id.
 */
#include "online/connection_manager/probe_service/probe_service.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/collections/secret_strings.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/address_lists/address_lists_walk.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/address_lists/connection_manager_address_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/service_host/host_forwarding.h"
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/probe_service/probe_service_records.h"
#include "online/connection_manager/probe_service/probed_peers.h"
#include "online/connection_manager/streams/stream_port_binding_records.h"
#include "online/connection_manager/streams/stream_port_bindings.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::connection_manager {
namespace {

using strings::LinkedList;
using vdk::guest::At;

constexpr uint32_t kServicePeers = offsetof(AddressProbeService, peers);
// The peer list is nested: the service holds a ProbedPeerList, that holds the locked store, and
// the store holds the linked list. Locking uses the store's address, walking and erasing use the
// entries' address.
constexpr uint32_t kServiceStore = kServicePeers + offsetof(ProbedPeerList, store);
constexpr uint32_t kServiceEntries = kServiceStore + offsetof(ProbedPeerStore, peers);
constexpr uint32_t kReceivers = offsetof(AddressProbeService, receivers);
constexpr uint32_t kAnnouncers = offsetof(AddressProbeService, announcers);
constexpr uint32_t kTransportAddress = offsetof(SecureAddressTransport, address);
constexpr uint32_t kPeerAddress = offsetof(ProbedPeer, address);
// A probe message's block (the message stream's 1,024-byte block).
constexpr uint32_t kMessageBlock = 1024;
// The longest probe datagram read: a report's address text is at most this long.
constexpr uint32_t kLongestProbeMessage = 1024;

// The service's class: slot 0 the deleting destructor, 1 start, 2 stop, 3 the forwarding
// operation, 4 ProbeAddresses, 5 the announcement, 6 the address report.
constexpr std::array<uint32_t, 7> kServiceSlots{kDeleteAddressProbeServiceEntry.kAddress,
                                                kStartAddressProbeServiceEntry.kAddress,
                                                kStopAddressProbeServiceEntry.kAddress,
                                                kProbeServiceForwardEntry.kAddress,
                                                kProbeAddressesEntry.kAddress,
                                                kAnnounceProbeServiceEntry.kAddress,
                                                kSendControlDatagramEntry.kAddress};
constinit const foundation::FrameworkClass kServiceClass{"AddressProbeService", kServiceSlots};
// Slot 1 is the update that drives the probe rounds; slot 0 does nothing.
constexpr std::array<uint32_t, 2> kHolderSlots{kProbeRoundHolderIdleEntry.kAddress,
                                               kUpdateAddressProbeServiceEntry.kAddress};
constinit const foundation::FrameworkClass kHolderClass{"ProbeRoundHolder", kHolderSlots};

inline constexpr vdk::guest::Method<kReceiverReportSecureSlot,
                                    void(uint32_t receiver, uint32_t addresses, uint32_t transport)>
    kReceiverReportSecure;
inline constexpr vdk::guest::Method<kReceiverReportSlot,
                                    void(uint32_t receiver, uint32_t addresses)>
    kReceiverReport;
inline constexpr vdk::guest::Method<kReportListenerSlot, void(uint32_t listener, uint32_t address)>
    kReportListenerTell;
inline constexpr vdk::guest::Method<kTransportHeaderSlot,
                                    uint32_t(uint32_t transport, uint32_t data, uint32_t length)>
    kTransportHeader;
inline constexpr vdk::guest::Method<kTransportSendToSlot, void(uint32_t transport, uint32_t address,
                                                               uint32_t data, uint32_t length)>
    kTransportSendTo;

AddressProbeService& Service(uint32_t service) {
  return At<AddressProbeService>(service);
}

// A pooled buffer of the buffer object pool with `capacity` bytes of storage (0 when the pool has
// no object), and its release.
uint32_t NewBuffer(uint32_t capacity) {
  // Callers must test for 0. Each buffer obtained here goes back through ReleaseBuffer, which
  // destroys the storage before it returns the object to the pool.
  const uint32_t buffer = shared_objects::PooledBufferObjectAlloc();
  if (buffer != 0) shared_objects::PooledBufferCreate(buffer, capacity);
  return buffer;
}
void ReleaseBuffer(uint32_t buffer) {
  if (buffer == 0) return;
  shared_objects::PooledBufferDestroy(buffer);
  shared_objects::PooledBufferObjectFree(buffer);
}
uint32_t DataOf(uint32_t buffer) {
  return At<foundation::PooledBufferView>(buffer).data;
}
uint32_t SizeOf(uint32_t buffer) {
  return At<foundation::PooledBufferView>(buffer).size;
}

// The receivers table's first receiver, or 0.
uint32_t FirstReceiver(uint32_t service) {
  uint32_t first = 0;
  // Returning true stops the walk at its first node; an empty table leaves the result 0. Callers
  // hold the master lock, since nothing here takes it.
  strings::FindInTree(service + kReceivers, [&first](uint32_t node) {
    first = At<vdk::be_u32>(node + strings::kTreeElement);
    return true;
  });
  return first;
}

// The receivers table's size, read under the master lock.
uint32_t ReceiverCount(uint32_t service) {
  // The lock is released on return, so the count is a snapshot. TrackPeerAddress relies on that
  // release: it takes the store's lock only afterwards and never waits for the master lock while
  // holding it.
  connections::MasterLockScope master;
  return At<strings::OrderedTree>(service + kReceivers).size;
}

// Lowest byte first, whatever the guest's own order: 0x01020304 in 4 bytes becomes 04 03 02 01.
void LittleEndianInto(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// The inverse of LittleEndianInto. It does not check the range: the caller must have made sure
// that `at + bytes` lies within the message.
uint64_t LittleEndianFrom(const std::vector<uint8_t>& in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i)
    value |= uint64_t{in[at + i]} << (8 * i);
  return value;
}

// The report of an address (kind 2): only from a host the service probed within the peer's
// lifetime, and only when the service has a report listener. The text's host resolves from
// dotted text only: the caller holds a master lock scope, in which no name is looked up.
void HandleAddressReport(uint32_t service, uint32_t sender, const std::vector<uint8_t>& message) {
  // Tested first, so without a listener the sender is not looked up and nothing is logged.
  const uint32_t listener = Service(service).report_listener;
  if (listener == 0) return;
  if (!WasProbedRecently(service, sender)) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "probe service {:#x}: an address report from a host it did not probe is ignored",
                 service);
    return;
  }
  // The text starts after the kind byte and ends at the first zero byte, or at the end of the
  // message when there is none. HandleProbeReply passes on only messages longer than one byte, so
  // the start is in range.
  auto end = std::find(message.begin() + 1, message.end(), uint8_t{0});
  std::string text(message.begin() + 1, end);
  vdk::guest::StackLocal<vdk::be_u32> string;
  collections::StringFromHostText(string.address(), text);
  std::fill(text.begin(), text.end(), '\0');  // an address text may carry key parameters
  vdk::guest::StackLocal<shared_objects::EndpointAddressRecord> reported;
  ConstructEndpointAddressFromString(reported.address(), string.address());
  // Destroyed as soon as the address has been built from it, which keeps the text's lifetime
  // short.
  collections::SecretStringDestroy(string.address());
  EnsureAddressParsed(reported.address());
  // An address that fails this test changes neither the transport nor the listener's view.
  if (IsAddressValid(reported.address())) {
    SetOrRemoveAddressParameter(reported.address(), Service(service).own_id);
    if (const uint32_t transport = Service(service).secure_transport; transport != 0) {
      // The transport's address is updated before the listener is told, so a listener that asks
      // for the local address of kind 3 already gets the new one.
      CopyEndpointAddressFields(transport + kTransportAddress, reported.address());
    }
    kReportListenerTell(listener, reported.address());
  }
  DestroyEndpointAddress(reported.address());
}

}  // namespace

// Leaves the service without id, sender, transport or listener. It tracks and sends nothing until
// a receiver is attached and an id is set.
void ConstructAddressProbeService(uint32_t service) {
  vdk::guest::Enter<"ConstructAddressProbeService">();
  AddressProbeService& record = Service(service);
  record.table = kServiceClass.Table();
  record.own_id = 0;
  record.sender = 0;
  ConstructProbedPeerList(service + kServicePeers);
  // Zero due times make the first round run at the first update, and the first announcement as
  // soon as an id and a transport are present.
  record.next_round_ms = 0;
  record.next_announcement_ms = 0;
  collections::ContainerTreeInit(service + kReceivers);
  collections::ContainerTreeInit(service + kAnnouncers);
  record.announcement_period_ms = kAnnouncementPeriodDefaultMs;
  record.secure_transport = 0;
  record.report_listener = 0;
}

void DestroyAddressProbeService(uint32_t service) {
  vdk::guest::Enter<"DestroyAddressProbeService">();
  // Puts this class's table back, so calls through the object's slots during destruction reach
  // this class.
  Service(service).table = kServiceClass.Table();
  // One entry at a time from the back, each under the lock; at most as many as the list counts.
  for (uint32_t left = At<LinkedList>(service + kServiceEntries).size; left != 0; --left) {
    if (!PopLastProbedPeer(service + kServiceStore)) break;
  }
  // The receivers are detached while their table still exists, because that step walks and clears
  // it. The peer list goes last: its store's lock was needed by the removals above.
  DetachProbeReceivers(service);
  collections::ContainerTreeDestroy(service + kAnnouncers);
  collections::ContainerTreeDestroy(service + kReceivers);
  DestroyProbedPeerList(service + kServicePeers);
}

uint32_t DeleteAddressProbeService(uint32_t service, uint32_t flags) {
  vdk::guest::Enter(kDeleteAddressProbeServiceEntry);
  DestroyAddressProbeService(service);
  // Storage is freed only when the flag asks for it, so a service embedded in another object can
  // be destroyed in place.
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(service);
  return service;
}
VDK_GUEST_FUNCTION(kDeleteAddressProbeServiceEntry, DeleteAddressProbeService);

// Cuts both directions: the service forgets its receivers and each receiver's back pointer becomes
// 0, so no receiver keeps a pointer to a service about to go away.
void DetachProbeReceivers(uint32_t service) {
  vdk::guest::Enter<"DetachProbeReceivers">();
  connections::MasterLockScope master;
  const uint32_t table = service + kReceivers;
  if (At<strings::OrderedTree>(table).size == 0) return;
  if (const uint32_t sender = Service(service).sender; sender != 0) {
    // Zeroed before the delete call, so code that runs during the deletion cannot find the dying
    // sender through the service.
    Service(service).sender = 0;
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, sender, foundation::kDeleteStorage);
  }
  strings::ForEachInTree(table, [](uint32_t node) {
    const uint32_t receiver = At<vdk::be_u32>(node + strings::kTreeElement);
    // A pointer outside guest memory is skipped, but its entry still leaves the table with the
    // others.
    if (vdk::guest::Holds<ProbeReceiver>(receiver)) At<ProbeReceiver>(receiver).service = 0;
  });
  collections::ContainerTreeClear(table);
}

// The table is ordered by the receivers' guest addresses and holds each once, so attaching the
// same receiver again adds no second entry.
void AttachProbeReceiver(uint32_t service, uint32_t receiver) {
  vdk::guest::Enter<"AttachProbeReceiver">();
  connections::MasterLockScope master;
  vdk::guest::StackLocal<vdk::be_u32> element;
  *element = receiver;
  auto word = [](uint32_t e) { return uint32_t{At<vdk::be_u32>(e)}; };
  collections::ContainerTreeInsertUnique(
      service + kReceivers, element.address(), 4,
      [receiver, word](uint32_t e) { return receiver < word(e); },
      [receiver, word](uint32_t e) { return word(e) < receiver; });
  At<ProbeReceiver>(receiver).service = service;
}

// True only when a new entry was added. A known peer merely gets a longer lifetime, and `report`
// has no effect on it; a full list refuses new peers but still extends known ones.
bool TrackPeerAddress(uint32_t service, uint32_t address, bool report) {
  vdk::guest::Enter<"TrackPeerAddress">();
  if (ReceiverCount(service) == 0) return false;
  const uint32_t store = service + kServiceStore;
  // Covers the lookup and the insertion together, so two threads cannot both miss an address and
  // add it twice.
  core_runtime::FrameworkLock(store);
  bool added = false;
  if (const uint32_t peer = FindProbedPeer(service + kServicePeers, address); peer != 0) {
    ExtendProbedPeerExpiry(peer, PeerLifetimeMs());
  } else if (ProbedPeerCount(service + kServicePeers) >= kMaxProbedPeers) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "probe service {:#x}: its peer list is full, a new peer is not tracked", service);
  } else {
    vdk::guest::StackLocal<ProbedPeer> fresh;
    ConstructProbedPeer(fresh.address(), address, PeerLifetimeMs(), report);
    added = PushProbedPeer(store, fresh.address()) != 0;
    // The stack entry is destroyed whether or not the push succeeded.
    DestroyProbedPeer(fresh.address());
  }
  core_runtime::FrameworkUnlock(store);
  return added;
}

void ClearProbedPeers(uint32_t service) {
  vdk::guest::Enter<"ClearProbedPeers">();
  ClearProbedPeerList(service + kServicePeers);
}

bool ProbeAddresses(uint32_t service, uint32_t addresses) {
  vdk::guest::Enter<"ProbeAddresses">();
  // The visitor returns false to reach every address, including those after one that could not be
  // added.
  FindInAddressList(addresses, [service](uint32_t address) {
    TrackPeerAddress(service, address, false);
    return false;
  });
  // Tells whether probing can go ahead at all, not whether an address was added: a list of known
  // peers still gives true.
  return Service(service).own_id != 0 && ReceiverCount(service) != 0;
}
namespace {
// The class's slot 4.
uint32_t ProbeAddressesMethod(uint32_t service, uint32_t addresses) {
  vdk::guest::Enter(kProbeAddressesEntry);
  return ProbeAddresses(service, addresses) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kProbeAddressesEntry, ProbeAddressesMethod);
}  // namespace

// Two independent timers run here: the probe round, under both locks, and the announcement, after
// both have been released.
void RunProbeRound(uint32_t service) {
  vdk::guest::Enter<"RunProbeRound">();
  AddressProbeService& record = Service(service);
  // Read before the locks are taken, so a peer may be refreshed by another thread between this
  // moment and the walk.
  const uint64_t now = strings::CurrentTime();
  if (now > record.next_round_ms) {
    // The master lock before the store's lock, the order of the receive path (HandleProbeReply):
    // the round's sends and reports take the master lock while the store's lock is held.
    const connections::MasterLockScope master;
    const uint32_t store = service + kServiceStore;
    core_runtime::FrameworkLock(store);
    // With an interval of 100, a round at 5000 sets 5100; an update at 5100 does nothing and one
    // at 5101 starts the next round. The due time counts from this round, so missed rounds are not
    // made up.
    record.next_round_ms =
        now + static_cast<uint64_t>(static_cast<int64_t>(ProbeRoundIntervalMs()));
    vdk::guest::StackLocal<LinkedList> kind1;
    vdk::guest::StackLocal<LinkedList> kind3;
    ConstructAddressList(kind1.address());
    ConstructAddressList(kind3.address());
    const uint32_t own_id = record.own_id;
    // Expired entries are erased after the walk, which checks each node's links as it goes.
    std::vector<uint32_t> expired;
    WalkOwnedList<ProbedPeer>(service + kServiceEntries, [&](uint32_t peer) {
      ProbedPeer& entry = At<ProbedPeer>(peer);
      const uint32_t address = peer + kPeerAddress;
      // A pending report waits until the peer's address carries an id. In the round that queues
      // it, the entry is neither expired nor probed.
      if (entry.report_pending != 0 && GetAddressPeerId(address) != 0) {
        const int32_t kind = GetAddressSchemeKind(address);
        if (kind == 1) AppendAddressCopy(kind1.address(), address);
        if (kind == 3) AppendAddressCopy(kind3.address(), address);
        entry.report_pending = 0;
        return false;
      }
      // Strict: an entry whose expiry equals `now` lives for another round.
      if (entry.expiry_ms < now) {
        expired.push_back(peer);
        return false;
      }
      // An unanswered peer is probed once a round up to the limit, an answered one only after a
      // long enough silence. The signed difference matters when a peer was refreshed after `now`
      // was read: 1000 - 1005 gives -5 and no probe, where an unsigned result would be huge.
      const bool probe = entry.round_trip_ms == kRoundTripUnknown
                             ? entry.probe_count < ProbeRequestLimit()
                             : static_cast<int64_t>(now - entry.last_seen_ms) > kPeerReprobeAfterMs;
      // Without an own id nothing is sent and no attempt is counted, so a peer keeps its full
      // number of probes until an id arrives.
      if (probe && own_id != 0) {
        // Stamped with a fresh clock reading rather than `now`, so time spent waiting for the
        // locks does not inflate the measured round trip.
        SendProbeMessage(service, kProbeRequest, address, strings::CurrentTime());
        entry.probe_count = entry.probe_count + 1;
      }
      return false;
    });
    // The pointers gathered in the walk stay valid because the store's lock has been held
    // throughout.
    for (const uint32_t peer : expired) {
      DestroyProbedPeer(peer);
      // The walk yields the element, the erase wants its node, which starts kListElement bytes
      // earlier. The element is destroyed first, while its node's storage still exists.
      collections::ContainerListErase(service + kServiceEntries, peer - strings::kListElement);
    }
    // Only one receiver is told. Empty lists are not reported, and the secure list also needs a
    // transport, whose address is passed along.
    if (const uint32_t receiver = FirstReceiver(service); receiver != 0) {
      if (AddressListCount(kind1.address()) != 0) kReceiverReport(receiver, kind1.address());
      const uint32_t transport = record.secure_transport;
      if (transport != 0 && AddressListCount(kind3.address()) != 0) {
        kReceiverReportSecure(receiver, kind3.address(), transport + kTransportAddress);
      }
    }
    core_runtime::FrameworkUnlock(store);
    DestroyAddressList(kind1.address());
    DestroyAddressList(kind3.address());
  }
  if (record.own_id != 0 && record.secure_transport != 0 &&
      record.announcement_period_ms != kAnnouncementsOff && now > record.next_announcement_ms) {
    // The period is stored as an unsigned word but read as signed: a negative one puts the due
    // time before `now`, so the next update announces again.
    record.next_announcement_ms =
        now + static_cast<uint64_t>(static_cast<int64_t>(
                  static_cast<int32_t>(uint32_t{record.announcement_period_ms})));
    kAnnounceProbeServiceEntry(service);
  }
}

// The holder keeps only the service's pointer; it does not construct or destroy the service.
void ConstructProbeRoundHolder(uint32_t holder, uint32_t service) {
  vdk::guest::Enter<"ConstructProbeRoundHolder">();
  At<ProbeRoundHolder>(holder).table = kHolderClass.Table();
  At<ProbeRoundHolder>(holder).service = service;
}

void UpdateAddressProbeService(uint32_t holder) {
  vdk::guest::Enter(kUpdateAddressProbeServiceEntry);
  // A holder with no service ignores its updates.
  if (const uint32_t service = At<ProbeRoundHolder>(holder).service; service != 0) {
    RunProbeRound(service);
  }
}
VDK_GUEST_FUNCTION(kUpdateAddressProbeServiceEntry, UpdateAddressProbeService);

// The message is 1 + 4 + 8 = 13 bytes: kind, own id, stamp. HandleProbeReply reads the id at
// offset 1 and the stamp at offset 5, so both functions must change together.
void SendProbeMessage(uint32_t service, uint8_t kind, uint32_t address, uint64_t stamp_ms) {
  vdk::guest::Enter<"SendProbeMessage">();
  std::vector<uint8_t> bytes{kind};
  LittleEndianInto(bytes, Service(service).own_id, 4);
  LittleEndianInto(bytes, stamp_ms, 8);
  const uint32_t message = NewBuffer(kMessageBlock);
  if (message == 0) return;
  vdk::guest::StackLocal<std::array<uint8_t, kProbeMessageSize>> staged;
  // The host bytes are staged in guest stack memory because the buffer write takes a guest
  // address.
  std::copy(bytes.begin(), bytes.end(), staged->begin());
  shared_objects::PooledBufferWrite(message, staged.address(), kProbeMessageSize, 0);
  // The scheme kind chosen on next comes from the parsed form, so parsing has to happen first.
  EnsureAddressParsed(address);
  if (GetAddressSchemeKind(address) == 3) {
    if (const uint32_t transport = Service(service).secure_transport; transport != 0) {
      vdk::guest::StackLocal<vdk::be_u32> header;
      vdk::guest::StackLocal<vdk::be_u32> header_length;
      // A transport with a header needs it in front of the message, in a second buffer: 16 header
      // bytes and 13 message bytes make 29. Without a second buffer nothing is sent; a transport
      // with no header sends the message as it is.
      if (kTransportHeader(transport, header.address(), header_length.address()) != 0) {
        const uint32_t framed = NewBuffer(kMessageBlock);
        if (framed != 0) {
          shared_objects::PooledBufferWrite(framed, *header, *header_length, 0);
          shared_objects::PooledBufferWrite(framed, DataOf(message), SizeOf(message),
                                            shared_objects::kPooledBufferAppend);
          auto& view = At<foundation::PooledBufferView>(framed);
          // Limits the size handed to the transport to the bytes the buffer really has.
          if (view.size > view.capacity) view.size = uint32_t{view.capacity};
          kTransportSendTo(transport, address, DataOf(framed), SizeOf(framed));
          ReleaseBuffer(framed);
        }
      } else {
        kTransportSendTo(transport, address, DataOf(message), SizeOf(message));
      }
    }
  } else if (const uint32_t sender = Service(service).sender; sender != 0) {
    kSendToTaggedAddressEntry(sender, address, message);
  }
  // Reached by each path once the message buffer exists, including those that sent nothing.
  ReleaseBuffer(message);
}

void HandleProbeEcho(uint32_t service, uint8_t kind, uint32_t sender, uint32_t id,
                     uint64_t stamp_ms) {
  vdk::guest::Enter<"HandleProbeEcho">();
  // An id of 0 marks a sender without an identity, which no peer entry can be matched to.
  if (id == 0) return;
  // The echo's send takes the master lock: it is taken before the store's (HandleProbeReply
  // already holds it).
  const connections::MasterLockScope master;
  const uint32_t store = service + kServiceStore;
  core_runtime::FrameworkLock(store);
  vdk::guest::StackLocal<shared_objects::EndpointAddressRecord> copy;
  ConstructEndpointAddressCopy(copy.address(), sender);
  // The id is set on a copy, so the caller's sender address stays as received, while the list
  // lookup and the echo use the tagged address.
  SetOrRemoveAddressParameter(copy.address(), id);
  const uint32_t list = service + kServicePeers;
  if (kind == kProbeRequest) {
    // A request's stamp was taken from the other side's clock, so 0 is passed instead of it; only
    // an echo brings back a stamp of this service's own.
    RefreshProbedPeer(list, copy.address(), 0);
    if (Service(service).own_id != 0) {
      // The request's stamp is returned unchanged, because the requester measures the round trip
      // against it.
      SendProbeMessage(service, kProbeEcho, copy.address(), stamp_ms);
    }
  } else if (kind == kProbeEcho) {
    RefreshProbedPeer(list, copy.address(), stamp_ms);
  }
  DestroyEndpointAddress(copy.address());
  core_runtime::FrameworkUnlock(store);
}

// Entry point for received probe datagrams. Messages of one byte or none, unreadable data and
// unknown kinds are dropped silently.
void HandleProbeReply(uint32_t service, uint32_t sender, uint32_t data, uint32_t length) {
  vdk::guest::Enter<"HandleProbeReply">();
  connections::MasterLockScope master;
  if (length <= 1) return;
  // Longer input is cut, not refused: of 1500 bytes the first 1024 are read, and only those must
  // lie in guest memory.
  const uint32_t taken = std::min(length, kLongestProbeMessage);
  if (!vdk::guest::HoldsBytes(data, taken)) return;
  // A host copy, so the parsing below works on bytes that cannot change after their length was
  // checked.
  std::vector<uint8_t> message(taken);
  for (uint32_t i = 0; i < taken; ++i)
    message[i] = At<uint8_t>(data + i);
  const uint8_t kind = message[0];
  if (kind == kProbeRequest || kind == kProbeEcho) {
    // Guards the two fixed-offset reads that follow; bytes beyond the fixed size are ignored.
    if (message.size() < kProbeMessageSize) return;
    const auto id = static_cast<uint32_t>(LittleEndianFrom(message, 1, 4));
    const uint64_t stamp = LittleEndianFrom(message, 5, 8);
    HandleProbeEcho(service, kind, sender, id, stamp);
  } else if (kind == kProbeAddressReport) {
    HandleAddressReport(service, sender, message);
  }
}

void ForwardProbeReply(uint32_t holder, uint32_t sender, uint32_t buffer) {
  vdk::guest::Enter<"ForwardProbeReply">();
  ProbeSender& record = At<ProbeSender>(holder);
  if (const uint32_t service = record.service; service != 0 && buffer != 0) {
    const auto& view = At<foundation::PooledBufferView>(buffer);
    // The smaller of size and capacity, so a size larger than the storage cannot cause a read past
    // it.
    HandleProbeReply(service, sender, view.data,
                     std::min(uint32_t{view.size}, uint32_t{view.capacity}));
  }
  // Advances for each call, also when there was no service or no buffer.
  record.word = record.word + 1;
}

void ForwardProbeReplyToService(uint32_t owner, uint32_t sender, uint32_t data, uint32_t length) {
  vdk::guest::Enter<"ForwardProbeReplyToService">();
  (void)owner;
  // Uses the current probe service and not `owner`; without one the datagram is dropped.
  if (const uint32_t service = kCurrentProbeServiceEntry(); service != 0) {
    HandleProbeReply(service, sender, data, length);
  }
}

// False leaves `out` untouched. Kind 1 reads the host's address list, kind 3 the transport's
// address, and other kinds have no local address here.
bool GetLocalAddressOfKindBody(uint32_t service, uint32_t host_addresses, int32_t kind,
                               uint32_t out) {
  vdk::guest::Enter<"GetLocalAddressOfKindBody">();
  if (out == 0) return false;
  if (kind == 1) {
    if (host_addresses == 0) return false;
    core_runtime::FrameworkLock(host_addresses);
    const uint32_t found =
        FindInAddressList(host_addresses + offsetof(LockedAddressList, addresses),
                          [](uint32_t address) { return (GetAddressFlags(address) & 0x2) != 0; });
    // Copied before the unlock, since the entry may leave the list once the lock is released.
    if (found != 0) CopyEndpointAddressFields(out, found);
    core_runtime::FrameworkUnlock(host_addresses);
    return found != 0;
  }
  if (kind == 3) {
    const uint32_t transport = Service(service).secure_transport;
    if (transport == 0) return false;
    CopyEndpointAddressFields(out, transport + kTransportAddress);
    return true;
  }
  return false;
}

namespace {

// The class's start and stop. The start gives the service its probe sender in the service
// host's connection manager (the host has built its manager before it starts the service;
// without one there is nothing to send through and no sender is made). The stop deletes the
// sender when it is still there: registered in the manager's port table it would otherwise
// outlive the service and hand received datagrams to freed storage. The rounds run from the
// holder's update, and the forwarding operation has nothing to forward to.
void StartAddressProbeService(uint32_t service) {
  vdk::guest::Enter(kStartAddressProbeServiceEntry);
  // A second start keeps the existing sender and makes no other.
  if (Service(service).sender != 0) return;
  if (const uint32_t manager = CurrentHostConnectionManager(); manager != 0) {
    (void)CreateProbeSender(service, manager);
  }
}
VDK_GUEST_FUNCTION(kStartAddressProbeServiceEntry, StartAddressProbeService);
void StopAddressProbeService(uint32_t service) {
  vdk::guest::Enter(kStopAddressProbeServiceEntry);
  connections::MasterLockScope master;
  if (const uint32_t sender = Service(service).sender; sender != 0) {
    // Cleared under the lock before the deletion, so a repeated stop finds 0 and the sender is
    // deleted once.
    Service(service).sender = 0;
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, sender, foundation::kDeleteStorage);
  }
}
VDK_GUEST_FUNCTION(kStopAddressProbeServiceEntry, StopAddressProbeService);
uint32_t ProbeServiceForward(uint32_t service, uint32_t a, uint32_t b, uint32_t c) {
  vdk::guest::Enter(kProbeServiceForwardEntry);
  (void)service;
  (void)a;
  (void)b;
  (void)c;
  return 0;
}
VDK_GUEST_FUNCTION(kProbeServiceForwardEntry, ProbeServiceForward);
void ProbeRoundHolderIdle(uint32_t holder) {
  vdk::guest::Enter(kProbeRoundHolderIdleEntry);
  (void)holder;
}
VDK_GUEST_FUNCTION(kProbeRoundHolderIdleEntry, ProbeRoundHolderIdle);

}  // namespace

}  // namespace tavo::online::connection_manager
