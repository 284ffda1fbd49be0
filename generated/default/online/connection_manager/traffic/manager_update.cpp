// The connection manager's update pass.
#include "online/connection_manager/traffic/manager_update.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/traffic/manager_packet_internal.h"
#include "online/connection_manager/traffic/manager_transport_methods.h"
#include "online/connection_manager/traffic/packet_dispatch.h"
#include "online/connection_manager/service_host_methods.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/packets/datagram_assembly.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/packets/outgoing_groups.h"
#include "online/core_runtime/packets/buffer_send.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/links/serialisation_links_records.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/events/packet_delay_line.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connection_manager {
namespace {

using foundation::SocketAddressBlock;
using packet_members::Manager;
using packet_members::Member;
using packet_members::MetersOf;
using vdk::guest::At;

inline constexpr vdk::guest::Method<kTranslateLocalAddressSlot, uint32_t(uint32_t, uint32_t)>
    kTranslateLocalAddress;

std::atomic<bool> g_alternative_header{false};
void ResetAlternativeHeader() {
  g_alternative_header.store(false);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetAlternativeHeader);

// The managers whose update pass is running. A pass owns its work list until it ends: a second
// pass of the same manager (the network thread and a caller's pump, or a hook called from the
// flush) would swap that list away while the first one walks it, so it returns at once and the
// packets queued meanwhile wait for the next pass.
class RunningPass {
 public:
  explicit RunningPass(uint32_t manager) : manager_(manager) {
    const std::lock_guard lock(Mutex());
    std::vector<uint32_t>& running = Running();
    held_ = std::find(running.begin(), running.end(), manager) == running.end();
    if (held_) running.push_back(manager);
  }
  ~RunningPass() {
    if (!held_) return;
    const std::lock_guard lock(Mutex());
    std::vector<uint32_t>& running = Running();
    running.erase(std::find(running.begin(), running.end(), manager_));
  }
  RunningPass(const RunningPass&) = delete;
  RunningPass& operator=(const RunningPass&) = delete;
  bool Held() const { return held_; }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<uint32_t>& Running() {
    static std::vector<uint32_t> running;
    return running;
  }
  uint32_t manager_;
  bool held_ = false;
};

uint32_t ReceiveLineOf(uint32_t socket) {
  return Member(socket, kPortSocketReceiveQueueOffset);
}

// The two list headers exchanged; no node moves.
void SwapLists(uint32_t a, uint32_t b) {
  const strings::LinkedList held = At<strings::LinkedList>(a);
  At<strings::LinkedList>(a) = At<strings::LinkedList>(b);
  At<strings::LinkedList>(b) = held;
}

// What one pass keeps from one datagram to the next instead of making it again for each: the
// buffer datagrams are built in, while no consumer of the last one still holds it, and the
// address shown to the address translator, while the translator leaves it as the pass made it.
class PassCache {
 public:
  PassCache() = default;
  PassCache(const PassCache&) = delete;
  PassCache& operator=(const PassCache&) = delete;
  ~PassCache() {
    if (buffer_ != 0) foundation::RefCountedReleaseCall(buffer_);
    if (address_built_) DestroyEndpointAddress(address_.address());
  }

  // The buffer to build the next datagram in (0: a new one). The pass's reference is its only
  // one: a buffer a consumer still holds is left to it.
  uint32_t Buffer() {
    if (buffer_ != 0 && foundation::GetSecondWord(buffer_) > 1) {
      foundation::RefCountedReleaseCall(buffer_);
      buffer_ = 0;
    }
    return buffer_;
  }
  // The datagram just built becomes the buffer kept for the next one (a reference of the pass's).
  void Keep(uint32_t datagram) {
    if (datagram == buffer_) return;
    if (buffer_ != 0) foundation::RefCountedReleaseCall(buffer_);
    buffer_ = foundation::RefCountedAddRefCall(datagram);
  }

  // A self-addressed datagram shown to the address translator: a default EndpointAddress holding
  // the destination's socket-address block, its text-current flag clear; the translator may
  // rewrite the destination (kept in `destination`). True when it took the datagram away.
  bool TranslatorTakes(uint32_t translator, uint32_t destination) {
    const uint32_t address = address_.address();
    if (address_built_) {
      ClearAddressSocketBlock(address);
      (void)SetAddressSocketBlock(address, destination);
    } else {
      ConstructEndpointAddress(address);
      (void)SetAddressSocketBlock(address, destination);
      made_ = *address_;
      address_built_ = true;
    }
    const bool taken = kTranslateLocalAddress(translator, address) != 0;
    if (const uint32_t block = GetAddressSocketBlock(address); block != 0) {
      At<SocketAddressBlock>(destination) = At<SocketAddressBlock>(block);
    }
    // An address the translator changed beyond its socket block (its text, maps or flags) is
    // not shown again: the next datagram gets a new one.
    if (std::memcmp(&*address_, &made_, sizeof(made_)) != 0) {
      DestroyEndpointAddress(address);
      address_built_ = false;
    }
    return taken;
  }

 private:
  uint32_t buffer_ = 0;
  vdk::guest::StackLocal<shared_objects::EndpointAddressRecord> address_;
  shared_objects::EndpointAddressRecord made_{};
  bool address_built_ = false;
};

// Flushes one group while it has packets; false when the flush must stop.
bool FlushGroup(uint32_t manager, uint32_t group, PassCache& cache) {
  ConnectionManager& owner = Manager(manager);
  const uint32_t shared = Member(manager, offsetof(ConnectionManager, shared_socket));
  // Every round takes at least one packet off the group (or stops), so the count bounds it.
  for (uint32_t rounds = At<connections::OutgoingPacketGroup>(group).count; rounds != 0; --rounds) {
    const uint32_t first = At<connections::OutgoingPacketGroup>(group).first;
    if (At<connections::OutgoingPacketGroup>(group).count == 0) return true;
    // Every attempt counts in the flush meter: here when it builds nothing, else with the
    // datagram's sent-traffic meters under one lock.
    const uint64_t now = strings::CurrentTime();
    const uint32_t flush_meter = Member(manager, offsetof(ConnectionManager, flush_meter));
    if (first == 0) {
      core_runtime::RateMeterAdd(flush_meter, now, 1);
      At<connections::OutgoingPacketGroup>(group).count = 0;
      return true;
    }
    const uint16_t key = At<connections::TransportPacketRecord>(first).plain.half0;
    const uint32_t socket = FindManagerSocket(manager, key);
    if (socket == 0) {
      // No socket for the key: the packet goes, the rest of its group is still flushed.
      core_runtime::RateMeterAdd(flush_meter, now, 1);
      (void)connections::DropFirstFromGroup(group);
      continue;
    }
    if (owner.forced_receive == 0 && At<PortSocket>(socket).receive_pending != 0) {
      core_runtime::RateMeterAdd(flush_meter, now, 1);
      return false;
    }
    // The destination is copied: the packet may be released by the build.
    vdk::guest::StackLocal<SocketAddressBlock> destination;
    *destination = At<connections::TransportPacketRecord>(first).plain.address;
    const bool remote = IsRemoteDestination(shared, destination.address());
    const uint32_t budget =
        remote ? RemoteDatagramPayload(shared) : uint32_t{owner.default_max_payload};
    const uint32_t before = At<connections::OutgoingPacketGroup>(group).count;
    const uint32_t datagram = connections::BuildGroupDatagram(
        group, {false, budget, MetersOf(manager), cache.Buffer(), now, flush_meter});
    if (datagram == 0) return false;
    cache.Keep(datagram);
    if (At<connections::OutgoingPacketGroup>(group).count == before &&
        At<connections::OutgoingPacketGroup>(group).first == first) {
      // Nothing was taken: the first packet alone exceeds the datagram's limit and would be
      // tried again for ever. It can never be sent: it is dropped.
      VDK_LOG_WARN(foundation::OnlineLog(),
                   "manager 0x{:08X}: packet 0x{:08X} exceeds the datagram limit {}", manager,
                   first, budget);
      foundation::RefCountedReleaseCall(datagram);
      (void)connections::DropFirstFromGroup(group);
      continue;
    }
    if (remote) {
      SendDatagram(shared, datagram, destination.address(), key);
      continue;
    }
    if (const uint32_t translator = owner.address_translator;
        translator != 0 && cache.TranslatorTakes(translator, destination.address())) {
      foundation::RefCountedReleaseCall(datagram);
      continue;
    }
    if (owner.forced_receive != 0) {
      strings::DelayLinePush(ReceiveLineOf(socket), datagram, destination.address());
      foundation::RefCountedReleaseCall(datagram);
      continue;
    }
    const bool delivered = DeliverLoopbackDatagram(socket, datagram, destination.address());
    foundation::RefCountedReleaseCall(datagram);
    if (!delivered) return false;
  }
  return true;
}

// Step 6: the unsent groups (now in `work`) go back in front of the groups queued meanwhile.
void RequeueUnsent(uint32_t manager) {
  const uint32_t pending = Member(manager, offsetof(ConnectionManager, pending));
  const uint32_t work = Member(manager, offsetof(ConnectionManager, work));
  const connections::MasterLockScope master;
  SwapLists(pending, work);
  strings::FindNodeInList(work, [&](uint32_t node) {
    const uint32_t group = node + strings::kListElement;
    const uint32_t first = At<connections::OutgoingPacketGroup>(group).first;
    if (first == 0 || At<connections::OutgoingPacketGroup>(group).count == 0) return false;
    const uint32_t fit = strings::FindNodeInList(pending, [&](uint32_t candidate) {
      return connections::PacketFitsGroup(candidate + strings::kListElement, first);
    });
    if (fit != 0) {
      connections::MovePacketGroup(fit + strings::kListElement, group);
      return false;
    }
    const strings::LinkedList& list = At<strings::LinkedList>(pending);
    if (list.size >= connections::kOutgoingGroupLimit) return false;  // left for ClearGroupList
    vdk::guest::StackLocal<connections::OutgoingPacketGroup> empty;
    const uint32_t added = collections::ContainerListInsert(
        pending, list.head, empty.address(), sizeof(connections::OutgoingPacketGroup));
    if (added != 0) connections::MovePacketGroup(added + strings::kListElement, group);
    return false;
  });
  connections::ClearGroupList(work);
}

// Step 7: each PortSocket whose receive-pending byte is clear hands over its next due datagram.
void DrainReceiveQueues(uint32_t manager) {
  const strings::Vector& table = Manager(manager).socket_table;
  const uint32_t first = table.first;
  const uint32_t count = first == 0 || table.last < first
                             ? 0
                             : (table.last - first) / uint32_t{sizeof(SocketTableEntry)};
  for (uint32_t i = 0; i < count && i < 0x10000; ++i) {
    const uint32_t socket = At<SocketTableEntry>(first + i * sizeof(SocketTableEntry)).object;
    if (socket == 0 || At<PortSocket>(socket).receive_pending != 0) continue;
    vdk::guest::StackLocal<vdk::be_u32> datagram;
    vdk::guest::StackLocal<SocketAddressBlock> source;
    *source = SocketAddressBlock{};
    source->address.family = foundation::kAddressFamilyInet;
    if (!strings::DelayLineTakeReady(ReceiveLineOf(socket), datagram.address(), source.address())) {
      continue;
    }
    if (const uint32_t buffer = *datagram;
        buffer != 0 && foundation::PooledBufferSize(buffer) != 0) {
      (void)DeliverLoopbackDatagram(socket, buffer, source.address());
    }
    strings::DelayLinePopReady(ReceiveLineOf(socket));
    // The socket's receive-pending byte is now set, or nothing was due: one datagram per pass.
  }
}

}  // namespace

bool AlternativeHeaderSetting() {
  return g_alternative_header.load();
}

void SetAlternativeHeaderSetting(bool on) {
  g_alternative_header.store(on);
}

uint32_t RemoteDatagramPayload(uint32_t shared_socket) {
  const uint32_t size = At<SharedSocket>(shared_socket).limits.max_datagram_size;
  const uint32_t allowance =
      AlternativeHeaderSetting() ? kAlternativeHeaderAllowance : kHeaderAllowance;
  return size > allowance ? size - allowance : 0;
}

bool IsRemoteDestination(uint32_t shared_socket, uint32_t destination) {
  vdk::guest::Enter<"IsRemoteDestination">();
  const SharedSocket& record = At<SharedSocket>(shared_socket);
  if (record.open == 0 || record.local_socket == 0) return false;
  const foundation::SockAddr& own =
      At<PortSocket>(record.local_socket).socket.socket.local_address.address;
  const foundation::SockAddr& to = At<SocketAddressBlock>(destination).address;
  return own.address != to.address || own.port != to.port;
}

void SendDatagram(uint32_t shared_socket, uint32_t datagram, uint32_t destination,
                  uint16_t socket_key) {
  vdk::guest::Enter<"SendDatagram">();
  SharedSocket& record = At<SharedSocket>(shared_socket);
  uint32_t socket = record.manager != 0 ? FindManagerSocket(record.manager, socket_key) : 0;
  if (socket == 0) socket = record.local_socket;
  if (socket == 0) {
    foundation::RefCountedReleaseCall(datagram);
    return;
  }
  const uint64_t now = strings::CurrentTime();
  const uint32_t size = foundation::PooledBufferSize(datagram);
  core_runtime::RateMeterAdd(Member(shared_socket, offsetof(SharedSocket, limits) +
                                                       offsetof(SharedSocketLimits, packets_sent)),
                             now, 1);
  core_runtime::RateMeterAdd(Member(shared_socket, offsetof(SharedSocket, limits) +
                                                       offsetof(SharedSocketLimits, bits_sent)),
                             now, (size + serialisation::kDatagramHeaderBytes) * 8);
  (void)core_runtime::SendBufferAndRelease(socket, datagram, destination);
}

bool DeliverLoopbackDatagram(uint32_t socket, uint32_t datagram, uint32_t source) {
  vdk::guest::Enter<"DeliverLoopbackDatagram">();
  if (datagram == 0 || foundation::PooledBufferSize(datagram) == 0) return false;
  PortSocket& record = At<PortSocket>(socket);
  foundation::RefCountedAddRefCall(datagram);
  if (const uint32_t held = record.receive.buffer; held != 0) {
    foundation::RefCountedReleaseCall(held);
  }
  record.receive.buffer = datagram;
  record.receive.state = kReceiveArrived;
  const bool handled = HandleSocketDatagram(socket, datagram, source);
  record.receive_pending = 1;
  return handled;
}

bool HandleSocketDatagram(uint32_t socket, uint32_t datagram, uint32_t source) {
  vdk::guest::Enter<"HandleSocketDatagram">();
  return HandleReceivedDatagram(At<PortSocket>(socket).manager, socket, datagram, source);
}

void FrameworkUpdate(uint32_t manager) {
  vdk::guest::Enter(kFrameworkUpdateEntry);
  const RunningPass pass(manager);
  if (!pass.Held()) return;
  const uint32_t pending = Member(manager, offsetof(ConnectionManager, pending));
  const uint32_t work = Member(manager, offsetof(ConnectionManager, work));
  std::optional<connections::MasterLockScope> held;
  held.emplace();
  SwapLists(pending, work);
  // With flush-at-once clear the flush runs without the master lock.
  if (Manager(manager).flush_at_once == 0) held.reset();
  bool go_on = true;
  {
    PassCache cache;
    strings::FindNodeInList(work, [&](uint32_t node) {
      go_on = FlushGroup(manager, node + strings::kListElement, cache);
      return !go_on;
    });
  }
  connections::EraseEmptyGroups(work);
  if (At<strings::LinkedList>(work).size != 0) RequeueUnsent(manager);
  if (Manager(manager).forced_receive != 0) DrainReceiveQueues(manager);
}
VDK_GUEST_FUNCTION(kFrameworkUpdateEntry, FrameworkUpdate);

}  // namespace tavo::online::connection_manager
