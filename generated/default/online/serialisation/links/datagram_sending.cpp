// Keyed datagram sending: the sender's address table and the addressed send.
#include "online/serialisation/links/datagram_sending.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/collections/container_trees.h"
#include "online/core_runtime/packets/packets_records.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/address.h"
#include "online/serialisation/links/packet_relay.h"
#include "online/serialisation/links/serialisation_links_records.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

constexpr uint32_t kKeyedDatagramType = 6;

uint32_t AddressTable(uint32_t sender) {
  return sender + offsetof(DatagramSenderRecord, addresses);
}

uint32_t FindKey(uint32_t sender, uint32_t key) {
  return strings::TreeFind(
      AddressTable(sender), [&](uint32_t e) { return At<PeerKeyElement>(e).key < key; },
      [&](uint32_t e) { return key < At<PeerKeyElement>(e).key; });
}

}  // namespace

bool DatagramSenderInit(uint32_t sender, uint32_t owner, uint32_t channel) {
  vdk::guest::Enter<"DatagramSenderInit">();
  DatagramSenderRecord& record = At<DatagramSenderRecord>(sender);
  record.owner = owner;
  record.channel = channel;
  return collections::ContainerTreeInit(AddressTable(sender));
}

void DatagramSenderDestroy(uint32_t sender) {
  vdk::guest::Enter<"DatagramSenderDestroy">();
  collections::ContainerTreeDestroy(AddressTable(sender));
}

void DatagramSenderSetAddress(uint32_t sender, uint32_t key, uint32_t address) {
  vdk::guest::Enter<"DatagramSenderSetAddress">();
  vdk::guest::StackLocal<PeerKeyElement> element;
  element->key = key;
  const uint32_t node =
      collections::ContainerTreeInsertUnique(
          AddressTable(sender), element.address(), sizeof(PeerKeyElement),
          [&](uint32_t e) { return key < At<PeerKeyElement>(e).key; },
          [&](uint32_t e) { return At<PeerKeyElement>(e).key < key; })
          .node;
  if (node == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(), "datagram sender {:#x}: peer address not kept", sender);
    return;
  }
  foundation::CopyAddressBlock(strings::TreeElement(node) + offsetof(PeerKeyElement, address),
                               address);
}

void ResolvePeerAddress(uint32_t sender, uint32_t key, uint32_t address) {
  vdk::guest::Enter<"ResolvePeerAddress">();
  const uint32_t node = FindKey(sender, key);
  if (node == strings::TreeEnd(AddressTable(sender))) return;
  At<foundation::SockAddr>(address) =
      At<PeerKeyElement>(strings::TreeElement(node)).address.address;
}

void SendKeyedDatagram(uint32_t sender, uint32_t payload, uint32_t key, uint32_t extra) {
  vdk::guest::Enter<"SendKeyedDatagram">();
  vdk::guest::StackLocal<foundation::SocketAddressBlock> address;
  address->address.family = foundation::kAddressFamilyInet;
  ResolvePeerAddress(sender, key, address.address());
  const uint32_t packet = BuildAddressedDatagram(payload, kKeyedDatagramType, address.address());
  const uint32_t owner = At<DatagramSenderRecord>(sender).owner;
  uint32_t size = 0;
  if (payload != 0) {
    foundation::PooledBufferView& view = At<foundation::PooledBufferView>(payload);
    size = view.size > view.capacity ? static_cast<uint32_t>(view.capacity)
                                     : static_cast<uint32_t>(view.size);
  }
  if (packet == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(), "datagram sender {:#x}: no packet, nothing sent",
                 sender);
    if (payload != 0) foundation::RefCountedReleaseCall(payload);
    return;
  }
  core_runtime::RateMeterAdd(owner + kHostBitsSentMeter,
                             strings::CurrentTime(), (size + kDatagramHeaderBytes) * 8);
  core_runtime::RateMeterAdd(owner + kHostDatagramsSentMeter,
                             strings::CurrentTime(), 1);
  if (payload != 0) foundation::RefCountedReleaseCall(payload);
  foundation::CopyAddressBlock(packet + offsetof(core_runtime::NetPacketRecord, address),
                               address.address());
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                  uint32_t)>(kHostSendSlot, owner, extra,
                                             static_cast<uint32_t>(
                                                 At<DatagramSenderRecord>(sender).channel),
                                             1u, 1u, packet, 1u);
  foundation::RefCountedReleaseCall(packet);
}

}  // namespace tavo::online::serialisation
